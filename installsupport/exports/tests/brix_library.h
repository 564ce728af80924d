/*
 * Loads the built library and offers its exports as typed function pointers. LoadedLibrary wraps
 * the system's loader and is implemented once for each platform; BrixLibrary owns one, looks up
 * each export while it is constructed and collects the names it can't find. Check Loaded() before
 * calling through a pointer, and print Problem() when it is false. The pointers are good only
 * while the BrixLibrary they came from lives.
 */
#pragma once
// The built library (BrixFindFile.dll, libBrixFindFile.so), loaded the way the installer loads it,
// with its exports looked up by name.
#include <cstdint>
#include <string>
#include <vector>

#include "installsupport/boxwindow/box_owner.h"

namespace orvyn::installsupport {

// The order matters: on Windows a name's position plus one is its ordinal, so "CheckZenithMutex"
// is 1 and "GetNumberOfFileAndDir" is 20. Inserting or sorting names here changes the numbers the
// tests expect.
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

// The library file, loaded by the system's loader (dlopen, LoadLibraryW).
class LoadedLibrary {
 public:
  // A failed load does not throw: the handle stays null and m_problem says why.
  LoadedLibrary();
  // The library may stay loaded for the rest of the process however often it is closed.
  ~LoadedLibrary();
  // Not copyable, as two objects with the same handle would each close it.
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool Loaded() const { return m_handle != nullptr; }
  // Why it did not load.
  const std::string& Problem() const { return m_problem; }
  // The exported function of that name, or null.
  void* Symbol(const char* name) const;
  // Every name the loaded library exports, as the system's loader sees them.
  std::vector<std::string> ExportedNames() const;

 private:
  // What dlopen returned, or the HMODULE on Windows. Kept as void* so that this header needs no
  // system header.
  void* m_handle = nullptr;
  std::string m_problem;
};

// Constructing a second one in the same process need not give fresh library state: the system's
// loader hands out a copy that is still loaded again. Tests therefore set the mode back to 0 when
// they are done.
struct BrixLibrary {
  using NoArgs = int32_t (*)();
  using Text = int32_t (*)(const char16_t*);
  using Number = int32_t (*)(int32_t);
  using Box1 = int32_t (*)(BrixWindow, const char16_t*, const char16_t*, const char16_t*, int32_t,
                           int32_t);
  using Box2 = int32_t (*)(BrixWindow, const char16_t*, const char16_t*, const char16_t*,
                           const char16_t*, int32_t, int32_t);
  using Box3 = int32_t (*)(BrixWindow, const char16_t*, const char16_t*, const char16_t*,
                           const char16_t*, const char16_t*, int32_t, int32_t);

  BrixLibrary() {
    // All pointers keep their null initialisers in this case, and Problem() gives the loader's
    // message instead of a list of names.
    if (!m_file.Loaded())
      return;
    // A name that is not found does not stop the lookup, so one run reports all that are missing.
    // A new export needs its line here, its field below and its entry in kBrixExports.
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
  BrixLibrary(const BrixLibrary&) = delete;
  BrixLibrary& operator=(const BrixLibrary&) = delete;

  bool Loaded() const { return m_file.Loaded() && m_missing.empty(); }
  std::string Problem() const {
    // Reads, for example, "missing: FindFile_Init FindFile_Next " when those two were not found.
    return !m_file.Loaded() ? m_file.Problem() : "missing: " + m_missing;
  }
  const LoadedLibrary& File() const { return m_file; }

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
  int32_t (*FindFile_ForegroundWindow)(BrixWindow) = nullptr;
  NoArgs FindFile_GetErrorStatus = nullptr;
  Text FindFile_Init = nullptr;
  int32_t (*FindFile_Next)(char16_t*) = nullptr;
  Number FindFile_SetMode = nullptr;
  Number FindFile_SetVersion = nullptr;
  Text GetNumberOfFileAndDir = nullptr;

 private:
  // F comes from the field, so the symbol is cast to whatever signature the field declares. An
  // exported C name carries no types: a wrong parameter list would compile, load and fail only
  // when called.
  template <typename F>
  void Find(F& function, const char* name) {
    function = reinterpret_cast<F>(m_file.Symbol(name));
    if (function == nullptr)
      m_missing += std::string(name) + " ";
  }

  // Although declared below the pointers, it is already loaded when the constructor's body runs,
  // since members are initialised before that.
  LoadedLibrary m_file;
  std::string m_missing;
};

}  // namespace orvyn::installsupport
