/*
 * Lets a test play both the player and the archive against the real actions. Answers are queued
 * beforehand and taken from the front, one for each picker or confirmation, and an empty queue
 * answers as a cancel. What happened is appended to lists that the tests read and clear
 * themselves. The fake archive looks at the recording cursor to note whether it was called between
 * Begin and End.
 */
#pragma once
// Scripted stand-ins for the tool's seams: they answer as a player would and record what the
// tool showed and did.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "configbackup/tool/backup_actions.h"
#include "configbackup/tool/backup_dialog.h"
#include "configbackup/tool/backup_tool_seams.h"

namespace orvyn::configbackup::testing {

struct ShownBox {
  // True from Confirm, false from Notify. Both go into one list, so their order can be checked.
  bool confirmation = false;
  OwnerWindow owner = 0;
  std::u16string text;
  std::u16string caption;
  BoxTextIds ids;
};

struct PickerCall {
  OwnerWindow owner = 0;
  PickerMode mode = PickerMode::Open;
  std::u16string title;
};

class ScriptedPicker : public ArchivePicker {
 public:
  std::deque<std::optional<std::string>> answers;
  std::vector<PickerCall> calls;

  std::optional<std::string> PickArchive(OwnerWindow owner, PickerMode mode,
                                         const std::u16string& title) override {
    // Recorded before the answer is looked up, so a cancelled pick counts as a call too.
    calls.push_back(PickerCall{owner, mode, title});
    if (answers.empty())
      return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

class ScriptedBoxes : public ToolBoxes {
 public:
  std::deque<bool> confirmations;  // empty: Cancel
  std::vector<ShownBox> shown;

  bool Confirm(OwnerWindow owner, const std::u16string& text, const std::u16string& caption,
               BoxTextIds ids) override {
    shown.push_back(ShownBox{true, owner, text, caption, ids});
    if (confirmations.empty())
      return false;
    const bool ok = confirmations.front();
    confirmations.pop_front();
    return ok;
  }
  void Notify(OwnerWindow owner, const std::u16string& text, const std::u16string& caption,
              BoxTextIds ids) override {
    shown.push_back(ShownBox{false, owner, text, caption, ids});
  }
};

class RecordingWaitCursor : public WaitCursor {
 public:
  // Begins minus Ends, so above 0 while the cursor is shown; shows only grows and tells whether it
  // ever was.
  int depth = 0;
  int shows = 0;
  OwnerWindow owner = 0;

  void Begin(OwnerWindow window) override {
    ++depth;
    ++shows;
    owner = window;
  }
  void End() override { --depth; }
};

struct ArchiveCall {
  bool restore = false;
  std::string path;
  bool overwriteAll = false;
  bool underWaitCursor = false;
};

class FakeArchive : public ArchiveOperations {
 public:
  explicit FakeArchive(const RecordingWaitCursor& cursor) : m_cursor(cursor) {}
  int result = 0;
  std::vector<ArchiveCall> calls;

  int WriteBackupArchive(const std::string& path) override {
    // A backup has no overwrite choice, so that field is recorded as false.
    calls.push_back(ArchiveCall{false, path, false, m_cursor.depth > 0});
    return result;
  }
  int RestoreBackupArchive(const std::string& path, bool overwriteAll) override {
    calls.push_back(ArchiveCall{true, path, overwriteAll, m_cursor.depth > 0});
    return result;
  }

 private:
  const RecordingWaitCursor& m_cursor;
};

class FakeDialogView : public BackupDialogView {
 public:
  std::u16string caption;
  std::map<int32_t, std::u16string> items;
  std::map<int32_t, bool> checked;
  std::vector<int32_t> endResults;
  // Not 0, so a picker or box that was given no owner differs from it and fails the comparison.
  OwnerWindow window = 77;

  void SetCaption(const std::u16string& text) override { caption = text; }
  void SetItemText(int32_t id, const std::u16string& text) override { items[id] = text; }
  void SetChecked(int32_t id, bool value) override { checked[id] = value; }
  bool IsChecked(int32_t id) override { return checked[id]; }
  // Only recorded: the dialog keeps taking commands, which lets one test run several rounds on it.
  void EndDialog(int32_t result) override { endResults.push_back(result); }
  OwnerWindow Window() override { return window; }
};

// The tool's actions over the scripted seams, as the dialog's tests hand them to the dialog.
struct ScriptedActions {
  // The order matters: the archive refers to the cursor and the actions to all four, and members
  // are built from top to bottom.
  ScriptedPicker picker;
  ScriptedBoxes boxes;
  RecordingWaitCursor cursor;
  FakeArchive archive{cursor};
  BackupActions actions{BackupToolSeams{picker, boxes, cursor, archive}};
};

}  // namespace orvyn::configbackup::testing
