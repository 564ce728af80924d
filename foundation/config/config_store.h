#pragma once
// ConfigStore: where a ConfigFile's text comes from and goes to. A ConfigFile owns its store.
#include <cstdint>
#include <string>

#include "foundation/config/config_types.h"
#include "foundation/config/file_request.h"

namespace orvyn::foundation {

class ConfigStore {
 public:
  ConfigStore() = default;
  virtual ~ConfigStore() = default;
  ConfigStore(const ConfigStore&) = delete;
  ConfigStore& operator=(const ConfigStore&) = delete;

  // The whole file into 'data'.
  virtual ConfigResult Read(const std::u16string& path, std::string& data) = 0;
  // The bytes as the whole new file.
  virtual ConfigResult Write(const std::u16string& path, const char* bytes, uint32_t count) = 0;
  // Reads the file; on success hands a FileRequest carrying 'userData' to the routine.
  virtual ConfigResult ReadAsync(const std::u16string& path, FileCompletionRoutine routine,
                                 void* userData) = 0;
  virtual ConfigResult WriteAsync(const std::u16string& path, const char* bytes,
                                  uint32_t count) = 0;
  // Moves a file whose text cannot be used out of the way, so that the next save starts afresh
  // without destroying it. False when the store cannot do that; the file then stays.
  virtual bool SetAside(const std::u16string& path);
};

}  // namespace orvyn::foundation
