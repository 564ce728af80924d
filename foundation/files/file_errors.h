#pragma once
// Error codes of the file and folder utilities. 10711 (ERR_DISK_FULL) is the error stack's own.

#include "foundation/errors/error_code_stack.h"

namespace orvyn::foundation {

inline constexpr int ERR_DELETE_ABORTED = 10701;  // a remove-tree callback said stop
inline constexpr int ERR_VISIT_ABORTED = 10702;   // a count-match callback said stop
inline constexpr int ERR_CLEAR_NOT_DIRECTORY = 10704;
inline constexpr int ERR_COUNT_NOT_DIRECTORY = 10705;
inline constexpr int ERR_COPY_SOURCE_NOT_DIRECTORY = 10706;
inline constexpr int ERR_COPY_NO_DESTINATION = 10707;
inline constexpr int ERR_FILE_MISSING = 10708;  // no file at the path (or a folder)
inline constexpr int ERR_FILE_NOT_OPEN = 10709;
inline constexpr int ERR_BAD_ARGUMENT = 10710;

}  // namespace orvyn::foundation
