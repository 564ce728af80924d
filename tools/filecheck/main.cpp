// orvynfilecheck <game folder> [<highest expansion>]
// Runs the launcher's file check over an installed game folder: every ArcPack file by the hashes
// in its headers and every file a fileinfo.fiin lists, for the game and the expansions up to the
// given one (default 255). Prints what it checked; exit 0 when everything matches, 1 otherwise.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/file_list_store.h"
#include "patch/engine_client/patch_client_install.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <game folder> [<highest expansion>]\n", argv[0]);
    return 2;
  }
  const int limit = argc == 3 ? std::atoi(argv[2]) : 255;
  std::string folder = argv[1];
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();

  orvyn::patch::FileListStore store;
  store.SetFilter([limit](const char* path) {
    return orvyn::patch::PatchClient::ExpansionOfPath(path) <= limit ? 1 : 0;
  });
  if (!store.Load(orvyn::foundation::Utf8String(folder.c_str()))) {
    std::fprintf(stderr, "%s: cannot list the files of %s\n", argv[0], folder.c_str());
    return 1;
  }
  uint64_t progress[2] = {0, 0};
  while (store.Step(progress)) {
  }
  if (store.FailingCode() != 0) {
    std::printf("file check failed: code %d, %s\n", store.FailingCode(),
                store.FailingName().CStr());
    return 1;
  }
  std::printf("file check passed: %" PRIu64 " bytes checked\n", progress[1]);
  return progress[1] > 0 ? 0 : 1;
}
