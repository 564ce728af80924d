/*
 * Gives the configuration store its whole-file operations: a read with a size limit, a replacing
 * write and a rename that moves a file out of the way. The functions keep no state between calls
 * and turn the file module's answers into a ConfigResult or a bool.
 */
#include "foundation/config/config_file_io.h"

#include <new>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_util.h"
#include "foundation/files/safe_file_write.h"
#include "foundation/files/stdio_file.h"

namespace orvyn::foundation::config_io {

ConfigResult ReadWholeFile(const std::string& path, std::string& data) {
  data.clear();
  StdioFile file;
  if (!file.Open(Utf8String(path.c_str()), "rb", 0))
    return CONFIG_RESULT_IO_ERROR;
  ErrorCodeStack::Clear();
  const int64_t size = file.GetSize();
  // The limit itself is still accepted: 1048576 bytes are read, 1048577 are refused. An empty file
  // passes and gives an empty string.
  if (size < 0 || static_cast<uint64_t>(size) > kMaxConfigFileBytes)
    return CONFIG_RESULT_IO_ERROR;
  try {
    data.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return CONFIG_RESULT_NO_MEMORY;
  }
  if (file.Read(data.data(), data.size()) != data.size()) {
    // Drops the partly filled buffer, so a short read hands out no bytes.
    std::string().swap(data);
    return CONFIG_RESULT_IO_ERROR;
  }
  return CONFIG_RESULT_OK;
}

ConfigResult ReplaceFile(const std::string& path, const char* bytes, size_t count) {
  return WriteFileReplacing(Utf8String(path.c_str()), bytes, count) ? CONFIG_RESULT_OK
                                                                    : CONFIG_RESULT_IO_ERROR;
}

bool MoveAside(const std::string& path) {
  const std::string aside = path + ".bad";
  return FileUtil::MoveReplace(Utf8String(path.c_str()), Utf8String(aside.c_str()), false, 0);
}

}  // namespace orvyn::foundation::config_io
