#pragma once
// The built libBrixFindFile.so, loaded the way the installer loads it, with its exports looked up
// by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

typedef struct _GtkWindow GtkWindow;

namespace orvyn::installsupport {

inline const std::vector<std::string> kBrixExports = {
    "CheckZenithMutex",
    "CheckTargetSpace_MB",
    "CreateInstallerMutex",
    "CreateInstaller_Inst_Mutex",
    "CreateInstaller_Uninst_Mutex",
    "CreateZenithMutex",
    "CreateBrixRegistry",
    "DeleteZenithMutex",
    "DeleteBrixRegistry",
    "FindFile_Debug",
    "FindFile_DoModal_With_1Button",
    "FindFile_DoModal_With_2Buttons",
    "FindFile_DoModal_With_3Buttons",
    "FindFile_ForegroundWindow",
    "FindFile_GetErrorStatus",
    "FindFile_Init",
    "FindFile_Next",
    "FindFile_SetMode",
    "FindFile_SetVersion",
    "GetNumberOfFileAndDir",
};

struct BrixLibrary {
  using NoArgs = int32_t (*)();
  using Text = int32_t (*)(const char16_t*);
  using Number = int32_t (*)(int32_t);
  using Box1 = int32_t (*)(GtkWindow*, const char16_t*, const char16_t*, const char16_t*, int32_t,
                           int32_t);
  using Box2 = int32_t (*)(GtkWindow*, const char16_t*, const char16_t*, const char16_t*,
                           const char16_t*, int32_t, int32_t);
  using Box3 = int32_t (*)(GtkWindow*, const char16_t*, const char16_t*, const char16_t*,
                           const char16_t*, const char16_t*, int32_t, int32_t);

  BrixLibrary() {
    m_handle = ::dlopen(BRIX_FIND_FILE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr)
      return;
    Find(CheckZenithMutex, "CheckZenithMutex");
    Find(CheckTargetSpace_MB, "CheckTargetSpace_MB");
    Find(CreateInstallerMutex, "CreateInstallerMutex");
    Find(CreateInstaller_Inst_Mutex, "CreateInstaller_Inst_Mutex");
    Find(CreateInstaller_Uninst_Mutex, "CreateInstaller_Uninst_Mutex");
    Find(CreateZenithMutex, "CreateZenithMutex");
    Find(CreateBrixRegistry, "CreateBrixRegistry");
    Find(DeleteZenithMutex, "DeleteZenithMutex");
    Find(DeleteBrixRegistry, "DeleteBrixRegistry");
    Find(FindFile_Debug, "FindFile_Debug");
    Find(FindFile_DoModal_With_1Button, "FindFile_DoModal_With_1Button");
    Find(FindFile_DoModal_With_2Buttons, "FindFile_DoModal_With_2Buttons");
    Find(FindFile_DoModal_With_3Buttons, "FindFile_DoModal_With_3Buttons");
    Find(FindFile_ForegroundWindow, "FindFile_ForegroundWindow");
    Find(FindFile_GetErrorStatus, "FindFile_GetErrorStatus");
    Find(FindFile_Init, "FindFile_Init");
    Find(FindFile_Next, "FindFile_Next");
    Find(FindFile_SetMode, "FindFile_SetMode");
    Find(FindFile_SetVersion, "FindFile_SetVersion");
    Find(GetNumberOfFileAndDir, "GetNumberOfFileAndDir");
  }
  // The library stays loaded for the rest of the process however often it is closed.
  ~BrixLibrary() {
    if (m_handle != nullptr)
      ::dlclose(m_handle);
  }
  BrixLibrary(const BrixLibrary&) = delete;
  BrixLibrary& operator=(const BrixLibrary&) = delete;

  bool Loaded() const { return m_handle != nullptr && m_missing.empty(); }
  std::string Problem() const {
    return m_handle == nullptr ? std::string(::dlerror()) : "missing: " + m_missing;
  }

  NoArgs CheckZenithMutex = nullptr;
  int32_t (*CheckTargetSpace_MB)(const char16_t*, int32_t) = nullptr;
  NoArgs CreateInstallerMutex = nullptr;
  NoArgs CreateInstaller_Inst_Mutex = nullptr;
  NoArgs CreateInstaller_Uninst_Mutex = nullptr;
  NoArgs CreateZenithMutex = nullptr;
  Text CreateBrixRegistry = nullptr;
  NoArgs DeleteZenithMutex = nullptr;
  Text DeleteBrixRegistry = nullptr;
  NoArgs FindFile_Debug = nullptr;
  Box1 FindFile_DoModal_With_1Button = nullptr;
  Box2 FindFile_DoModal_With_2Buttons = nullptr;
  Box3 FindFile_DoModal_With_3Buttons = nullptr;
  int32_t (*FindFile_ForegroundWindow)(GtkWindow*) = nullptr;
  NoArgs FindFile_GetErrorStatus = nullptr;
  Text FindFile_Init = nullptr;
  int32_t (*FindFile_Next)(char16_t*) = nullptr;
  Number FindFile_SetMode = nullptr;
  Number FindFile_SetVersion = nullptr;
  Text GetNumberOfFileAndDir = nullptr;

 private:
  template <typename F>
  void Find(F& function, const char* name) {
    function = reinterpret_cast<F>(::dlsym(m_handle, name));
    if (function == nullptr)
      m_missing += std::string(name) + " ";
  }

  void* m_handle = nullptr;
  std::string m_missing;
};

}  // namespace orvyn::installsupport
