#pragma once
// What the system itself answers, for the tests to hold the walker and the space test against:
// the separator the installer reads paths with, the error numbers of a missing folder, and the
// roots of its file systems.
#include <string>
#include <vector>

namespace orvyn::installsupport {

char16_t SystemSeparator();
// A search of a folder that does not exist, and the free space of a path below one.
int MissingFolderSearchError();
int MissingPathSpaceError();
// The root of the tests' file system as the installer may write it.
std::vector<std::string> FileSystemRoots();

}  // namespace orvyn::installsupport
