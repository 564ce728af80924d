#pragma once
// What a server hands out from a folder: only files that lie inside it, reached without following
// any link below it, so that a link planted in the folder cannot serve what lies elsewhere.

#include <memory>
#include <string>

#include "platform/fs/file_system.h"

namespace orvyn::tools {

// root + "/" + relative ('/'-separated; a leading '/' is passed over) when that is a regular
// file, opened for reading; null otherwise.
std::unique_ptr<platform::fs::FileHandle> OpenServedFile(const std::string& root,
                                                         const std::string& relative);

// Reads up to count bytes at the offset; fewer at the end of the file or after a failure.
std::string ReadServedBytes(platform::fs::FileHandle& file, std::uint64_t offset,
                            std::size_t count);

}  // namespace orvyn::tools
