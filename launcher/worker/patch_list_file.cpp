// GamePatchInstall.list: the one downloaded patch the updater is to install next, with the version
// file that the install must write.
#include <string>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_util.h"
#include "foundation/files/safe_file_write.h"
#include "launcher/worker/launcher_worker.h"
#include "launcher/worker/worker_codes.h"
#include "launcher/worker/worker_texts.h"

namespace orvyn::launcher {
namespace {

namespace ecs = foundation::ErrorCodeStack;

constexpr const char* LIST_NAME = "GamePatchInstall.list";
constexpr int LIST_VERSION = 2;
constexpr int WRITE_ATTEMPTS = 12;
constexpr uint32_t WRITE_RETRY_MS = 1000;

// The expansion whose version file the patch writes: the number between the first "/ex" of the
// URL and the "/" after it, 0 when there is none; -1 when that number is not 0-255.
int32_t PatchListExpansion(const std::string& url) {
  const size_t at = url.find("/ex");
  if (at == std::string::npos)
    return 0;
  const size_t slash = url.find('/', at + 3);
  if (slash == std::string::npos)
    return 0;
  int64_t value = 0;
  size_t i = at + 3;
  const bool negative = i < slash && url[i] == '-';
  if (negative || (i < slash && url[i] == '+'))
    ++i;
  for (; i < slash && url[i] >= '0' && url[i] <= '9'; ++i) {
    value = value * 10 + (url[i] - '0');
    if (value > 255)
      return -1;
  }
  return negative && value != 0 ? -1 : static_cast<int32_t>(value);
}

}  // namespace

bool LauncherWorker::WriteGamePatchList(const patch::PatchListEntry& entry) {
  const patch::PatchDownloadQuery& download = m_seams.patchClient.GetPatchDownload();
  const std::string url = download.patchUrl.CStr();
  const int32_t expansion = PatchListExpansion(url);
  if (expansion < 0) {
    ecs::SetMessage(url.c_str());
    ecs::Push(ERR_LAUNCHER_PATCH_EXPANSION);
    return false;
  }
  std::string versionFile;
  if (!m_seams.context.GetInstalledVersionFilePath(expansion, versionFile)) {
    ecs::Push(ERR_LAUNCHER_VERSION_FILE_PATH);
    return false;
  }
  const std::string text = "patch_list_version=" + std::to_string(LIST_VERSION) + "\n" +
                           "\"ver_name=" + entry.versionName.CStr() +
                           "\" \"ver_file=" + versionFile +
                           "\" \"patch_file=" + download.result.localFilePath.CStr() + "\"\n";

  const std::string folder = ToUtf8(m_seams.context.Paths().userPath) + "/downloads";
  const std::string path = folder + "/" + LIST_NAME;
  foundation::FileUtil::CreateDirectoryTree(foundation::Utf8String(folder.c_str()));
  // Whole or not at all: the updater never reads half a list.
  for (int attempt = 0; attempt < WRITE_ATTEMPTS; ++attempt) {
    if (attempt > 0)
      SleepMs(WRITE_RETRY_MS);
    ecs::Clear();
    if (foundation::WriteFileReplacing(foundation::Utf8String(path.c_str()), text.data(),
                                       text.size())) {
      return true;
    }
  }
  ecs::Push(ERR_LAUNCHER_PATCH_LIST_WRITE);
  ecs::Push(ERROR_UPDATE_FILE_ACCESS);
  return false;
}

}  // namespace orvyn::launcher
