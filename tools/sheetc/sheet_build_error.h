#pragma once
#include <stdexcept>
#include <string>

namespace orvyn::tools {

// A fault in the sheet sources or the manifest; the text names the file and line where it can.
class SheetBuildError : public std::runtime_error {
 public:
  explicit SheetBuildError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace orvyn::tools
