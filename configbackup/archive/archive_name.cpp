/*
 * Converts settings file names between UTF-8 and their stored UTF-16LE bytes. Both directions
 * apply IsSafeSettingsFileName to the UTF-16 form, so writing and reading share one rule and one
 * length limit.
 */
#include "configbackup/archive/archive_name.h"

#include "configbackup/archive/archive_format.h"
#include "configbackup/archive/exact_utf8.h"

namespace orvyn::configbackup {
namespace {

char16_t LowerAscii(char16_t unit) {
  return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

}  // namespace

bool IsSafeSettingsFileName(std::u16string_view name) {
  // The added unit is the terminator: 259 units give (259 + 1) * 2 = 520 bytes, which still fits.
  if (name.empty() || (name.size() + 1) * 2 > MAX_NAME_SIZE)
    return false;
  if (name == u"." || name == u"..")
    return false;
  for (char16_t unit : name) {
    // Separators and colons could turn a single name into a path, a drive or a stream on Windows.
    if (unit == 0 || unit == u'/' || unit == u'\\' || unit == u':')
      return false;
  }
  constexpr std::u16string_view kExtension = u".dat";
  if (name.size() < kExtension.size())
    return false;
  const std::u16string_view tail = name.substr(name.size() - kExtension.size());
  for (size_t i = 0; i < kExtension.size(); ++i) {
    if (LowerAscii(tail[i]) != kExtension[i])
      return false;
  }
  return true;
}

std::optional<std::string> EncodeArchiveName(std::string_view utf8Name) {
  const std::optional<std::u16string> wide = ExactUtf16FromUtf8(utf8Name);
  if (!wide || !IsSafeSettingsFileName(*wide))
    return std::nullopt;
  const std::u16string& name = *wide;
  std::string bytes;
  bytes.reserve((name.size() + 1) * 2);
  for (char16_t unit : name) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  bytes.append(2, '\0');
  return bytes;
}

std::optional<std::string> DecodeArchiveName(const uint8_t* bytes, uint32_t size) {
  // Refusing sizes below 2 also keeps units - 1 from wrapping below zero. A size of 2 holds just
  // the terminator and fails later as an empty name.
  if (size < 2 || size % 2 != 0 || size > MAX_NAME_SIZE)
    return std::nullopt;
  const uint32_t units = size / 2;
  std::u16string name;
  name.reserve(units - 1);
  for (uint32_t i = 0; i < units; ++i)
    name.push_back(static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  if (name.back() != 0)
    return std::nullopt;
  // Only the last unit is dropped, so a zero unit earlier in the name is still there for the name
  // check to refuse.
  name.pop_back();
  if (!IsSafeSettingsFileName(name))
    return std::nullopt;
  return ExactUtf8FromUtf16(name);
}

}  // namespace orvyn::configbackup
