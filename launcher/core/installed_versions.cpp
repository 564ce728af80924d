/*
 * Builds the paths of the version files, tests or reads those files, and sums the size of the data
 * an expansion owns. The reader, the search for the highest expansion and the mask all take their
 * paths from InstalledVersionPath, while the patch-path parser and the size walk share the two
 * helpers that pull a number out of a path. No result is kept between calls, so each answer
 * reflects the disk at that moment.
 */
#include "launcher/core/installed_versions.h"

#include <cstring>
#include <vector>

#include "foundation/files/directory_visitor.h"
#include "foundation/files/file_util.h"
#include "foundation/files/win32_file.h"

namespace orvyn::launcher {
namespace {

// A C-style decimal prefix (optional blanks and sign), saturating rather than overflowing.
int64_t ReadDecimalPrefix(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Digits beyond this limit are skipped, so the value stays at or below 999,999,999,999. A
    // number cut short this way is still at least 100,000,000,000, too large to equal an int or
    // pass the 255 limit.
    if (value < 100000000000LL)
      value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// The text between the last "/ex" and the next "/"; none without "/ex", or without a "/" after
// it when one is required.
bool ExpansionDigits(std::string_view path, std::string_view& digits, bool slashRequired) {
  // Searching from the end lets the deepest match decide: "/ex1/a/ex2/b" gives "2". The text is
  // not checked for digits here, so "/extra/" gives "tra", which ReadDecimalPrefix turns into 0.
  const size_t at = path.rfind("/ex");
  if (at == std::string_view::npos)
    return false;
  const std::string_view rest = path.substr(at + 3);
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos && slashRequired)
    return false;
  digits = rest.substr(0, slash);
  return true;
}

// Reads at most the first 32 bytes: a 100-byte file must deliver 32, a 20-byte file all 20. An
// empty file counts as complete without a read.
bool ReadsCompletely(const std::string& path) {
  if (!foundation::FileUtil::IsFile(foundation::Utf8String(path.c_str())))
    return false;
  foundation::Win32File file;
  uint64_t size = 0;
  if (!file.Open(foundation::Utf8String(path.c_str()), "rb", 0) || !file.GetSize(&size))
    return false;
  char buffer[VERSION_TEXT_SIZE] = {};
  const uint32_t wanted =
      static_cast<uint32_t>(size < VERSION_TEXT_SIZE ? size : VERSION_TEXT_SIZE);
  uint64_t done = 0;
  return wanted == 0 || (file.Read(buffer, wanted, &done) && done == wanted);
}

// Adds up one expansion's files over a whole directory tree. The same object serves each nested
// walk, so m_total gathers the matches from all levels.
class ExpansionSizeVisitor final : public foundation::DirectoryVisitor {
 public:
  ExpansionSizeVisitor(int expansion, size_t folderLength)
      : m_expansion(expansion), m_folderLength(folderLength) {}

  bool OnFile(const foundation::Utf8String& path, int& count) override {
    // Counts each file visited, matching or not; only m_total depends on the expansion.
    ++count;
    std::string relative(path.CStr());
    // Removes the walked folder by length, so an "/ex" in the install path itself cannot decide
    // the number. This relies on the visited paths starting with the folder exactly as it was
    // given.
    relative = relative.size() > m_folderLength ? relative.substr(m_folderLength) : std::string();
    for (char& c : relative) {
      if (c == '\\')
        c = '/';
    }
    std::string_view digits;
    const int64_t number = ExpansionDigits(relative, digits, true) ? ReadDecimalPrefix(digits) : 0;
    uint64_t size = 0;
    // The size is queried only for a match, and a file whose size cannot be read adds nothing.
    if (number == m_expansion && foundation::FileUtil::GetSize(path, &size))
      m_total += size;
    return true;
  }

  bool OnDirectory(const foundation::Utf8String& path, int& count) override {
    count += foundation::FileUtil::WalkDirectory(path, foundation::Utf8String("*"), *this);
    return true;
  }

  uint64_t Total() const { return m_total; }

 private:
  int m_expansion;
  size_t m_folderLength;
  uint64_t m_total = 0;
};

}  // namespace

std::string InstalledVersionPath(const std::string& gameFolder, int expansion) {
  if (expansion == 0)
    return gameFolder + "/orvyngame.ver";
  const std::string number = std::to_string(expansion);
  return gameFolder + "/arcpack/ex" + number + "/ex" + number + ".ver";
}

// A file of bufferSize bytes or more fills the buffer without a terminating zero, so callers must
// bound their use of the text.
int32_t ReadInstalledVersion(int expansion, const std::string& gameFolder, char* buffer,
                             size_t bufferSize) {
  const std::string path = InstalledVersionPath(gameFolder, expansion);
  // Cleared before the file is tested, so the missing and unopenable results leave zeros rather
  // than old text.
  if (buffer != nullptr && bufferSize > 0)
    std::memset(buffer, 0, bufferSize);
  if (!foundation::FileUtil::IsFile(foundation::Utf8String(path.c_str())))
    return INSTALLED_VERSION_MISSING;
  foundation::Win32File file;
  uint64_t size = 0;
  if (!file.Open(foundation::Utf8String(path.c_str()), "rb", 0) || !file.GetSize(&size))
    return INSTALLED_VERSION_UNOPENABLE;
  if (buffer == nullptr || bufferSize == 0)
    return INSTALLED_VERSION_READ;
  // The smaller size is chosen in the wider type before narrowing, so a huge file cannot wrap to a
  // small count.
  const uint32_t wanted = static_cast<uint32_t>(size < bufferSize ? size : bufferSize);
  uint64_t done = 0;
  if (wanted > 0 && (!file.Read(buffer, wanted, &done) || done < wanted))
    return INSTALLED_VERSION_SHORT_READ;
  return INSTALLED_VERSION_READ;
}

// Stops at the first hit from the top and ignores gaps: with 1 and 3 installed the answer is 3.
int32_t GetHighestInstalledExpansion(const std::string& gameFolder) {
  for (int n = MAX_EXPANSION; n >= 1; --n) {
    if (ReadsCompletely(InstalledVersionPath(gameFolder, n)))
      return n;
  }
  return 0;
}

uint32_t GetInstalledExpansionMask(const std::string& gameFolder, int start) {
  uint32_t mask = 0;
  for (int k = 0; k < 32; ++k) {
    // A start of -1 puts the game's own file in bit 0. With start 250, bits 0 to 4 cover 251 to
    // 255 and the higher bits stay clear.
    const int index = start + 1 + k;
    if (index < 0 || index > MAX_EXPANSION)
      continue;
    if (ReadsCompletely(InstalledVersionPath(gameFolder, index)))
      mask |= 1u << k;
  }
  return mask;
}

int32_t ExpansionNumberFromPath(std::string_view path) {
  std::string_view digits;
  if (!ExpansionDigits(path, digits, false))
    return -1;
  const int64_t number = ReadDecimalPrefix(digits);
  // Compared in 64 bits before the cast, so "/ex300/" gives -1 instead of a narrowed number.
  return number >= 0 && number <= MAX_EXPANSION ? static_cast<int32_t>(number) : -1;
}

uint64_t GetExpansionDataSize(const std::string& folder, int expansion) {
  ExpansionSizeVisitor visitor(expansion, folder.size());
  foundation::FileUtil::WalkDirectory(foundation::Utf8String(folder.c_str()),
                                      foundation::Utf8String("*"), visitor);
  return visitor.Total();
}

}  // namespace orvyn::launcher
