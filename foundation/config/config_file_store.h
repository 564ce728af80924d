#pragma once
// ConfigFileStore: the store of every configuration, reading and writing whole files.
//
// Reads refuse files above 1 MiB. Writes never damage the file: the text goes to a temporary
// file beside it, is flushed and renamed over it. A file whose text cannot be used is set aside
// as "<name>.bad".
#include "foundation/config/config_store.h"

namespace orvyn::foundation {

class ConfigFileStore : public ConfigStore {
 public:
  ConfigFileStore() = default;
  ~ConfigFileStore() override;

  ConfigResult Read(const std::u16string& path, std::string& data) override;
  ConfigResult Write(const std::u16string& path, const char* bytes, uint32_t count) override;
  // Reads at once; on success keeps the routine in the process-wide slot and calls it with the
  // request before returning. On failure the routine is not called.
  ConfigResult ReadAsync(const std::u16string& path, FileCompletionRoutine routine,
                         void* userData) override;
  ConfigResult WriteAsync(const std::u16string& path, const char* bytes, uint32_t count) override;
  bool SetAside(const std::u16string& path) override;

  // The destructor's work: clears the process-wide completion routine.
  void Destroy();

  // The routine last handed to ReadAsync by any store; null after any store was destroyed.
  static FileCompletionRoutine GetKeptRoutine();
};

}  // namespace orvyn::foundation
