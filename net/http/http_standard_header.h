#pragma once
// The standard header names by index, spelled exactly as compared.

namespace orvyn::net {

inline constexpr int HTTP_STANDARD_HEADER_COUNT = 47;
inline constexpr int HTTP_HEADER_CONTENT_LENGTH = 22;
inline constexpr int HTTP_HEADER_CONTENT_TYPE = 26;

// Null for an index outside 0-46.
const char* HttpStandardHeaderName(int index);

}  // namespace orvyn::net
