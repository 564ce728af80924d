#pragma once
// The cases a client of the publisher must survive, each switched on as a fault, and their text
// forms (the program's --fault values and its control channel's words).

#include <cstdint>
#include <optional>
#include <string>

namespace orvyn::tools {

enum class CheckFault {
  None,
  BadRequest,        // 400
  NotFound,          // 404
  ServerError,       // 500 with X-Patch-Error-Code
  ServerException,   // 503 with X-Patch-Error-Code and X-Patch-Error-Name "ZUL Exception"
  Redirect,          // 302
  Gone,              // 410: the boot programs are out of date
  QuotedBoundary,    // boundary="..." in the Content-Type
  OtherContentType,  // a body without a multipart Content-Type
  Stall,             // the head goes out, then silence: the client times out
};

enum class DownloadFault {
  None,
  WrongLength,          // one byte more than the patch list says
  CorruptBlock,         // the byte at the offset goes out flipped
  Stall,                // silence after the offset
  Reset,                // connection reset after the offset
  RangeNotSatisfiable,  // 416
};

// "check:<word>", as in "check:404".
std::string CheckFaultText(CheckFault fault);
std::optional<CheckFault> ParseCheckFault(const std::string& text);
// "<folder>/<file>:<word>[@<offset>]", as in "p/a.patch:stall@1048576".
std::string DownloadFaultText(const std::string& relativePath, DownloadFault fault,
                              std::uint64_t offset);
std::optional<DownloadFault> ParseDownloadFaultWord(const std::string& word);
// A decimal number of at most 18 digits.
std::optional<std::uint64_t> ParseFaultNumber(const std::string& text);

}  // namespace orvyn::tools
