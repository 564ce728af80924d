#pragma once
// The base of a patch file's consumer: the caller-facing slots and what every consumer knows
// about the patch and its target.

#include <cstdint>
#include <functional>

#include "foundation/text/utf8_string.h"
#include "patch/engine/zipatch_reader.h"

namespace orvyn::patch {

using foundation::Utf8String;

struct ApplySpaceReport {
  bool ok = true;
  uint64_t reserved1 = 0;
  uint64_t foldersMade = 0;
  uint64_t foldersRemoved = 0;
  uint64_t reserved2 = 0;
  int64_t growth = 0;
  uint64_t peakGrowth = 0;
  uint64_t shortfall = 0;
};

class PatchConsumer {
 public:
  PatchConsumer(const Utf8String& patchPath, const Utf8String& targetFolder, int flagA, int flagB);
  virtual ~PatchConsumer();
  PatchConsumer(const PatchConsumer&) = delete;
  PatchConsumer& operator=(const PatchConsumer&) = delete;

  // mode 0 apply; 1 measure, then apply.
  virtual bool Apply(int mode, CancelRecord* user) = 0;

  // The text after the first occurrence of key in a file under 4,096 bytes, up to the line end.
  static bool ReadKeyedValue(const Utf8String& path, const char* key, Utf8String* value);

  std::function<bool(CancelRecord*)> StopCheck;
  std::function<bool(uint32_t itemCount, CancelRecord*)> OnFileHeader;
  std::function<bool(uint64_t, CancelRecord*)> OnItemValue;
  std::function<void(const Utf8String& name, bool closed)> OnItemEvent;
  std::function<bool(uint64_t, CancelRecord*)> OnSecondItemValue;
  std::function<void(const Utf8String& name, bool closed)> OnSecondItemEvent;
  std::function<bool(const ApplySpaceReport&, CancelRecord*)> OnSpaceReport;

  int FlagA() const { return m_flagA; }
  int FlagB() const { return m_flagB; }

 protected:
  Utf8String m_patchPath;
  Utf8String m_patchFolder;
  Utf8String m_targetFolder;
  int m_applyMode = 0;
  CancelRecord* m_user = nullptr;
  int m_flagA;
  int m_flagB;
};

}  // namespace orvyn::patch
