#pragma once
// Operations on path texts. Separators are '/' and '\'; nothing here touches the disk.

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

class PathUtil {
 public:
  // The text after the last separator; the whole text when there is none.
  static Utf8String GetFileName(const Utf8String& path);
  // The file name without its last extension (from the last '.' of the file name on).
  static Utf8String GetStem(const Utf8String& path);
  // The file name without any extension (from its first '.' on).
  static Utf8String GetBaseName(const Utf8String& path);
  // The text after the last '.' of the file name; empty when the file name has none, so that a
  // '.' in a folder name ("C:/Users/john.doe/x") is never taken for an extension.
  static Utf8String GetExtension(const Utf8String& path);
  // The text up to and including the last separator; empty for a bare name.
  static Utf8String GetDirectory(const Utf8String& path);
  // The text before the last separator; empty for a bare name.
  static Utf8String GetDirectoryNoSlash(const Utf8String& path);

  // In place: every separator of the other kind becomes the given one ('/' or '\'); any other
  // character leaves the text as it is.
  static void ConvertSeparators(Utf8String& path, char separator);
  static void ToBackslashes(Utf8String& path);
  // In place: drops the last character when it is a separator.
  static void RemoveTrailingSeparator(Utf8String& path);
  // In place: drops every trailing separator but never the first character, so a root ("/")
  // stays one.
  static void RemoveTrailingSeparators(Utf8String& path);
  // In place: adds '/' unless the text is empty or already ends in a separator, so that a name
  // can follow.
  static void AppendSeparator(Utf8String& path);
  // A copy with every '\' turned into '/'.
  static Utf8String WithSlashes(const Utf8String& path);
  // In place: drops the file name's last extension with its '.'; nothing when there is none.
  static void RemoveExtension(Utf8String& path);
};

}  // namespace orvyn::foundation
