/*
 * Loads the library with dlopen and lists its exports by running nm on the file, so the tests need
 * that tool on the path.
 */
#include <dlfcn.h>
#include <stdio.h>

#include <sstream>

#include "installsupport/exports/tests/brix_library.h"

namespace orvyn::installsupport {

LoadedLibrary::LoadedLibrary() {
  // RTLD_NOW resolves undefined functions at once, so an unresolved one fails the load here and
  // not in a later call.
  m_handle = ::dlopen(BRIX_FIND_FILE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (m_handle == nullptr)
    m_problem = ::dlerror();
}

LoadedLibrary::~LoadedLibrary() {
  if (m_handle != nullptr)
    ::dlclose(m_handle);
}

void* LoadedLibrary::Symbol(const char* name) const {
  return m_handle != nullptr ? ::dlsym(m_handle, name) : nullptr;
}

// The dynamic symbols the file defines, as the loader resolves them.
std::vector<std::string> LoadedLibrary::ExportedNames() const {
  std::vector<std::string> names;
  FILE* pipe = ::popen("nm -D --defined-only " BRIX_FIND_FILE_LIBRARY, "r");
  if (pipe == nullptr)
    return names;
  char line[512];
  while (::fgets(line, sizeof(line), pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, kind, name;
    if (fields >> address >> kind >> name)
      names.push_back(name);
  }
  // A failed nm adds a name no export has, so a comparison of the lists can't pass by accident.
  if (::pclose(pipe) != 0)
    names.push_back("<nm failed>");
  return names;
}

}  // namespace orvyn::installsupport
