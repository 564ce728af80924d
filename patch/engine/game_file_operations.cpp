#include "patch/engine/game_file_operations.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/beneath_files.h"
#include "foundation/files/contained_path.h"
#include "foundation/files/file_util.h"
#include "foundation/files/path_util.h"
#include "foundation/files/win32_file.h"
#include "patch/engine/arcpack_block_codec.h"
#include "patch/engine/engine_codes.h"
#include "patch/engine/game_file_content.h"

namespace orvyn::patch {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using foundation::FileUtil;
using foundation::PathUtil;
using foundation::Win32File;

bool StartsWith(const Utf8String& text, const Utf8String& prefix) {
  return text.ByteLength() >= prefix.ByteLength() &&
         text.SubstrBytes(0, prefix.ByteLength()) == prefix;
}

bool NameEndsWith(const Utf8String& text, const char* ending) {
  Utf8String tail(ending);
  return text.ByteLength() >= tail.ByteLength() &&
         text.SubstrBytes(text.ByteLength() - tail.ByteLength()) == tail;
}

// Starts with the prefix as a whole folder name: "arcpack/ex1" matches "arcpack/ex1" and
// "arcpack/ex1/...", never "arcpack/ex10".
bool StartsWithFolder(const Utf8String& text, const Utf8String& prefix) {
  if (!StartsWith(text, prefix))
    return false;
  return text.ByteLength() == prefix.ByteLength() || text[prefix.ByteLength()] == '/';
}

// Walks the folder through the handles of the folders it goes into, so no link met on the way, or
// put in place of a folder while the walk is in it, leads a delete outside.
class ExpansionFileRemover {
 public:
  ExpansionFileRemover(const Utf8String& shownBase, uint16_t expansionId, Utf8String* failedPath)
      : m_shownBase(shownBase), m_expansionId(expansionId), m_failedPath(failedPath) {
    Utf8String word = expansionId == 0 ? Utf8String("orvyn")
                                       : Utf8String::ConstructFormatted("ex%u", expansionId);
    m_moviePrefix = Utf8String("movie/") + word;
    m_archivePrefix = Utf8String("arcpack/") + word;
  }

  // relative: the folder's path below the walk's base, empty for the base itself. False once a
  // file could not be deleted.
  bool Visit(platform::fs::FolderHandle& folder, const Utf8String& relative) {
    std::vector<platform::fs::DirEntry> entries;
    if (folder.List(entries) != 0)
      return true;
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const platform::fs::DirEntry& entry : entries) {
      const Utf8String name(entry.name.c_str());
      const Utf8String path = relative.IsEmpty() ? name : relative + "/" + name.CStr();
      const bool goOn = entry.kind == platform::fs::EntryKind::Directory
                            ? OnDirectory(folder, name, path)
                            : OnFile(folder, name, path, relative);
      if (!goOn)
        return false;
    }
    return true;
  }

  uint32_t Failures() const { return m_failures; }

 private:
  bool OnFile(platform::fs::FolderHandle& folder, const Utf8String& name, const Utf8String& path,
              const Utf8String& relative) {
    // A file at the top stands for itself.
    if (!Belongs(relative.IsEmpty() ? path : relative))
      return true;
    static const char* const kKept[] = {".ver", "00000.bk2", "00001.bk2", "00002.bk2", "00003.bk2"};
    for (const char* kept : kKept) {
      if (NameEndsWith(path, kept))
        return true;
    }
    if (!foundation::DeleteInFolder(folder, name, false, 10, 1000)) {
      ++m_failures;
      if (m_failedPath != nullptr)
        *m_failedPath = m_shownBase + "/" + path.CStr();
      return false;
    }
    return true;
  }

  bool OnDirectory(platform::fs::FolderHandle& folder, const Utf8String& name,
                   const Utf8String& path) {
    const bool above = path == "arcpack" || path == "movie";
    if (!above && !Belongs(path))
      return true;
    std::unique_ptr<platform::fs::FolderHandle> child;
    if (folder.OpenFolder(name.CStr(), child) != 0)
      return true;
    if (!Visit(*child, path))
      return false;
    if (above)
      return true;
    std::vector<platform::fs::DirEntry> left;
    const bool empty = child->List(left) == 0 && left.empty();
    // Windows removes no folder held open.
    child.reset();
    if (empty)
      folder.RemoveFolder(name.CStr());
    return true;
  }

  bool Belongs(const Utf8String& relative) const {
    if (m_expansionId == 0) {
      return !StartsWith(relative, "arcpack/ex") && !StartsWith(relative, "movie/ex");
    }
    return StartsWithFolder(relative, m_archivePrefix) || StartsWithFolder(relative, m_moviePrefix);
  }

  Utf8String m_shownBase;
  uint16_t m_expansionId;
  Utf8String m_moviePrefix;
  Utf8String m_archivePrefix;
  uint32_t m_failures = 0;
  Utf8String* m_failedPath;
};

int Fail(int code, const Utf8String& path) {
  ecs::SetMessage(path);
  return code;
}

// RunFileOperation's answer when an add is not made whole behind the walk but here.
constexpr int FILEOP_MADE_HERE = -2;

// A small new file is made whole by the writers, beside the files handed over before it, rather
// than opened, written and left open here. Its folder must be there already: making one is a
// change to the disk that waits for the writes before it, so that add is made here.
int MakeWholeBehind(const Utf8String& gameFolder, const Utf8String& relative,
                    const Utf8String& fullPath, GameFileContent& plain,
                    std::shared_ptr<const void> decodedKeep, OutputFileCache& outputFile,
                    AddWriter& writer) {
  if (plain.KeptBytes() == nullptr || plain.PlainLength() >= WRITE_BEHIND_SMALLEST ||
      outputFile.Holds(gameFolder, relative) || outputFile.StandsOpen(gameFolder, relative)) {
    return FILEOP_MADE_HERE;
  }
  // The file open here is ended as the open of another would end it, once its writes are made;
  // and no two writes of one path run at once.
  if ((outputFile.HoldsAFile() || writer.WritesTo(fullPath)) && !writer.WaitForWrites())
    return FILEOP_EARLIER_WRITE_FAILED;
  FilePlace place;
  if (!outputFile.PlaceForFileMadeWhole(gameFolder, relative, &place))
    return FILEOP_MADE_HERE;
  const uint8_t* bytes = plain.KeptBytes();
  writer.PostFile(std::move(place), bytes, plain.PlainLength(),
                  plain.TakeKept(std::move(decodedKeep)), fullPath);
  return 0;
}

int AddContent(const Utf8String& gameFolder, const Utf8String& relative, const Utf8String& fullPath,
               const ArpkCommand& command, int platformId, const uint8_t* content,
               uint64_t contentLength, OutputFileCache& outputFile, const uint8_t* decoded,
               uint64_t decodedLength, std::shared_ptr<const void> decodedKeep, AddWriter* writer) {
  GameFileContent plain(content, contentLength, platformId, decoded, decodedLength);
  if (const int code = plain.Check(); code != 0)
    return Fail(code, fullPath);

  if (writer != nullptr) {
    if (MayBeMadeWhole(command, outputFile)) {
      const int code =
          MakeWholeBehind(gameFolder, relative, fullPath, plain, decodedKeep, outputFile, *writer);
      if (code != FILEOP_MADE_HERE)
        return code;
    }
    // Another file is looked at and opened here once the writes before it are made.
    if (!outputFile.Holds(gameFolder, relative) && !writer->WaitForWrites())
      return FILEOP_EARLIER_WRITE_FAILED;
  }
  const char* mode = "w+b";
  // The file open already is written as it is, whatever the mode.
  if (command.fileOffset != 0 && !outputFile.Holds(gameFolder, relative) &&
      FileUtil::IsFile(fullPath))
    mode = "r+b";

  Win32File* file = nullptr;
  if (const int code = outputFile.Open(gameFolder, relative, mode, &file); code != 0)
    return Fail(code, fullPath);
  // Only a large write is worth a hand-over: a small one costs less made here than the thread's
  // wake-up and the early write-back its hand-over brings.
  if (writer != nullptr && plain.KeptBytes() != nullptr &&
      plain.PlainLength() >= WRITE_BEHIND_SMALLEST) {
    const uint8_t* bytes = plain.KeptBytes();
    writer->PostWrite(*file, bytes, plain.PlainLength(), command.fileOffset,
                      plain.TakeKept(std::move(decodedKeep)), fullPath);
    return 0;
  }
  if (writer != nullptr && !writer->WaitForWrites())
    return FILEOP_EARLIER_WRITE_FAILED;
  if (const int code = plain.WriteTo(*file, command.fileOffset); code != 0) {
    outputFile.Abandon();
    return Fail(code, fullPath);
  }
  return 0;
}

// The part of a path that JoinContainedPath made below the folder; empty for the folder itself.
Utf8String BelowFolder(const Utf8String& folder, const Utf8String& fullPath) {
  size_t length = folder.ByteLength();
  if (length > 0 && folder[length - 1] != '/' && folder[length - 1] != '\\')
    ++length;
  return length < fullPath.ByteLength() ? fullPath.SubstrBytes(length) : Utf8String();
}

bool IsAdd(char operation) {
  return operation != 'D' && operation != 'R' && operation != 'M';
}

// The command's path text, and its full path below the game folder; false when the path leads
// out of it. An add into the folder outputFile holds open looks at nothing on the disk: the folders
// above were looked at when it was opened and the open refuses a link at the file's own name, so
// the many files of one folder cost no more than a plain loop writing them.
bool FullPathOf(const Utf8String& gameFolder, const ArpkCommand& command,
                const OutputFileCache& outputFile, Utf8String* text, Utf8String* fullPath) {
  const char* raw = reinterpret_cast<const char*>(command.Data());
  const void* nul = std::memchr(raw, 0, command.pathLength);
  size_t textLength = nul == nullptr ? command.pathLength
                                     : static_cast<size_t>(static_cast<const char*>(nul) - raw);
  *text = Utf8String(raw, textLength);
  if (command.Operation() == 'R' && text->IsEmpty()) {
    // The whole game folder, for the base game's files.
    *fullPath = gameFolder;
    return true;
  }
  if (IsAdd(command.Operation())) {
    Utf8String joined;
    if (foundation::JoinContainedText(gameFolder, *text, joined) &&
        outputFile.HoldsFolderOf(gameFolder, BelowFolder(gameFolder, joined))) {
      *fullPath = joined;
      return true;
    }
  }
  return foundation::JoinContainedPath(gameFolder, *text, *fullPath);
}

}  // namespace

bool MayBeMadeWhole(const ArpkCommand& command, const OutputFileCache& outputFile) {
  return IsAdd(command.Operation()) && command.fileOffset == 0 && outputFile.MayMakeFilesWhole();
}

bool AddsToOpenFile(const Utf8String& gameFolder, const ArpkCommand& command,
                    const OutputFileCache& outputFile) {
  Utf8String text;
  Utf8String fullPath;
  return IsAdd(command.Operation()) && command.pathLength <= command.dataLength &&
         FullPathOf(gameFolder, command, outputFile, &text, &fullPath) &&
         outputFile.Holds(gameFolder, BelowFolder(gameFolder, fullPath));
}

int RunFileOperation(const Utf8String& gameFolder, const ArpkCommand& command, int platformId,
                     OutputFileCache& outputFile, Utf8String* deletedPath, const uint8_t* decoded,
                     uint64_t decodedLength, std::shared_ptr<const void> decodedKeep,
                     AddWriter* writer) {
  if (command.pathLength > command.dataLength) {
    return Fail(ERR_FILEOP_BAD_PATH, gameFolder);
  }
  Utf8String text;
  Utf8String fullPath;
  const char operation = command.Operation();
  if (!FullPathOf(gameFolder, command, outputFile, &text, &fullPath)) {
    // An add that may be made whole did not wait for the writes into the open file.
    if (writer != nullptr && !writer->WaitForWrites())
      return FILEOP_EARLIER_WRITE_FAILED;
    outputFile.Close();
    Utf8String shown = gameFolder;
    shown += "/";
    shown += text;
    return Fail(ERR_FILEOP_BAD_PATH, shown);
  }

  // Every operation but an add ends the file the adds before it wrote.
  if (operation == 'D' || operation == 'R' || operation == 'M') {
    outputFile.ForgetFolder();
    if (const int code = outputFile.Close(); code != 0)
      return code;
  }
  // Every change is made from the game folder's handle down, never through a link: a folder or
  // file swapped for one after the checks above cannot lead it outside the game folder.
  const Utf8String relative = BelowFolder(gameFolder, fullPath);
  switch (operation) {
    case 'D': {
      if (!FileUtil::IsFile(fullPath))
        return 0;
      if (!foundation::DeleteBeneath(gameFolder, relative, true, 10, 1000))
        return Fail(ERR_FILEOP_DELETE, fullPath);
      if (deletedPath != nullptr)
        *deletedPath = fullPath;
      return 0;
    }
    case 'R': {
      if (!FileUtil::IsDirectory(fullPath))
        return Fail(ERR_FILEOP_NOT_FOLDER, fullPath);
      Utf8String failed;
      if (RemoveExpansionFiles(gameFolder, relative, command.expansionId, &failed) != 0) {
        return Fail(ERR_FILEOP_REMOVE, failed);
      }
      return 0;
    }
    case 'M':
      foundation::CreateFoldersBeneath(gameFolder, relative);
      return 0;
    default:
      return AddContent(gameFolder, relative, fullPath, command, platformId,
                        command.Data() + command.pathLength,
                        command.dataLength - command.pathLength, outputFile, decoded, decodedLength,
                        std::move(decodedKeep), writer);
  }
}

uint32_t RemoveExpansionFiles(const Utf8String& gameFolder, const Utf8String& relative,
                              uint16_t expansionId, Utf8String* failedPath) {
  Utf8String base(gameFolder);
  PathUtil::RemoveTrailingSeparators(base);
  Utf8String shown = relative.IsEmpty() ? base : base + "/" + relative.CStr();
  std::unique_ptr<platform::fs::FolderHandle> folder =
      foundation::OpenFolderBeneath(base, relative, false);
  if (!folder) {
    if (failedPath != nullptr)
      *failedPath = shown;
    return 1;
  }
  ExpansionFileRemover remover(shown, expansionId, failedPath);
  remover.Visit(*folder, Utf8String());
  return remover.Failures();
}

}  // namespace orvyn::patch
