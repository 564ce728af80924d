/*
 * Turns dialogs and their answers into tab-separated log lines and back. The formatting functions
 * escape free text, so a raw tab or line feed is always a separator. ParseDialogLog relies on
 * this: it cuts at line feeds, then at tabs, and unescapes the fields only afterwards. A change to
 * the order or number of fields has to be made on both sides.
 */
#include "platform/dialogs/dialog_log.h"

#include <charconv>

#include "platform/dialogs/log_file.h"

namespace orvyn::platform {
namespace {

std::string Escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      // Without this case a text holding a backslash followed by the letter n would come back from
      // Unescape as a line feed.
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as an ordinary character.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      // Undoes the doubled backslash; an unknown escape loses its backslash and keeps the
      // character after it.
      default:
        out += text[i];
    }
  }
  return out;
}

// The fields are views into the line, so its storage must outlive them. Empty fields are kept: two
// tabs in a row give an empty field between them, and an empty line gives one empty field.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos)
      return fields;
    start = tab + 1;
  }
}

// Succeeds only when the whole text is a number that fits T, so empty text, "12x" and overflow
// fail. "12x" still stores 12 before failing, so the value is to be used only on success.
template <typename T>
bool ReadNumber(std::string_view text, T& value, int base = 10) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, base);
  return result.ec == std::errc() && result.ptr == end;
}

std::string Hex(uint32_t value) {
  char buffer[16];
  // A 32-bit value needs at most 8 hex digits. to_chars writes no terminating null, hence the
  // string built from a start and a length.
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, 16);
  return "0x" + std::string(buffer, result.ptr);
}

}  // namespace

std::string FormatBoxLogLine(const BoxContent& box, int answer) {
  return "box\t" + std::to_string(box.ids.textId) + "\t" + std::to_string(box.ids.captionId) +
         "\t" + Hex(box.style) + "\t" + std::to_string(answer) + "\t" + Escape(box.caption) + "\t" +
         Escape(box.text) + "\n";
}

std::string FormatPickerLogLine(const FilePickerRequest& request, const std::string& chosenPath) {
  // An empty chosen path still leaves its tab in place, so the line keeps the five fields the
  // parser expects.
  return std::string("picker\t") + (request.kind == FilePickerKind::Save ? "save" : "open") + "\t" +
         Escape(request.title) + "\t" + Escape(request.presetName) + "\t" + Escape(chosenPath) +
         "\n";
}

std::vector<DialogLogEntry> ParseDialogLog(std::string_view logText) {
  std::vector<DialogLogEntry> entries;
  size_t start = 0;
  while (start < logText.size()) {
    size_t end = logText.find('\n', start);
    if (end == std::string_view::npos)
      end = logText.size();
    const std::vector<std::string_view> fields = SplitTabs(logText.substr(start, end - start));
    // Moves past the line before it is judged, so that the continue below cannot read the same
    // line again.
    start = end + 1;
    DialogLogEntry entry;
    if (fields.size() == 7 && fields[0] == "box") {
      // from_chars does not accept a "0x" prefix even in base 16, so it is taken off first; a
      // style without the prefix is read as hex too.
      std::string_view style = fields[3];
      if (style.starts_with("0x"))
        style.remove_prefix(2);
      if (!ReadNumber(fields[1], entry.textId) || !ReadNumber(fields[2], entry.captionId) ||
          !ReadNumber(style, entry.style, 16) || !ReadNumber(fields[4], entry.answer)) {
        continue;
      }
      entry.caption = Unescape(fields[5]);
      entry.text = Unescape(fields[6]);
      entries.push_back(std::move(entry));
    } else if (fields.size() == 5 && fields[0] == "picker" &&
               (fields[1] == "open" || fields[1] == "save")) {
      entry.isBox = false;
      entry.pickerKind = fields[1] == "save" ? FilePickerKind::Save : FilePickerKind::Open;
      entry.title = Unescape(fields[2]);
      entry.presetName = Unescape(fields[3]);
      entry.chosenPath = Unescape(fields[4]);
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

std::vector<DialogLogEntry> ReadDialogLog(const std::string& path) {
  return ParseDialogLog(detail::ReadLogFile(path));
}

}  // namespace orvyn::platform
