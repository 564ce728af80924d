#pragma once
// The log of what boxes and pickers a scripted run showed and how they were answered: one line
// per dialog, fields separated by tabs, with backslash, tab, line feed and carriage return
// written as \\, \t, \n and \r.
//   box <TAB> text id <TAB> caption id <TAB> style (hex) <TAB> answer <TAB> caption <TAB> text
//   picker <TAB> open|save <TAB> title <TAB> preset name <TAB> chosen path (empty: cancelled)
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs/dialog_presenter.h"

namespace orvyn::platform {

struct DialogLogEntry {
  bool isBox = true;
  // box
  int32_t textId = 0;
  int32_t captionId = 0;
  uint32_t style = 0;
  int answer = 0;
  std::string caption;
  std::string text;
  // picker
  FilePickerKind pickerKind = FilePickerKind::Open;
  std::string title;
  std::string presetName;
  std::string chosenPath;
};

std::string FormatBoxLogLine(const BoxContent& box, int answer);
std::string FormatPickerLogLine(const FilePickerRequest& request, const std::string& chosenPath);
// The entries of a log text; lines that do not parse are skipped.
std::vector<DialogLogEntry> ParseDialogLog(std::string_view logText);
std::vector<DialogLogEntry> ReadDialogLog(const std::string& path);

}  // namespace orvyn::platform
