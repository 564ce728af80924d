/*
 * Keeps what the dialog logic shows, ends and copies in memory, so tests can check it without a
 * window or a real clipboard.
 */
#pragma once
#include <map>
#include <string>
#include <vector>

#include "sysinfo/tool/report_dialog.h"

namespace orvyn::sysinfo::testing {

class FakeDialogView : public ReportDialogView {
 public:
  std::u16string caption;
  std::map<int32_t, std::u16string> items;
  std::vector<int32_t> endResults;
  int shownEnds = 0;

  void SetCaption(const std::u16string& text) override { caption = text; }
  void SetItemText(int32_t id, const std::u16string& text) override { items[id] = text; }
  // Reading an id that was never set adds an empty entry and gives an empty text.
  std::u16string GetItemText(int32_t id) override { return items[id]; }
  void ShowEndOfText(int32_t) override { ++shownEnds; }
  void EndDialog(int32_t result) override { endResults.push_back(result); }
};

class FakeClipboard : public ClipboardWriter {
 public:
  bool available = true;
  std::u16string text;
  int writes = 0;

  // While unavailable, the earlier text and the count stay as they were, so writes counts
  // successes only.
  bool SetText(const std::u16string& value) override {
    if (!available)
      return false;
    text = value;
    ++writes;
    return true;
  }
};

}  // namespace orvyn::sysinfo::testing
