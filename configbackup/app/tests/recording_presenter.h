#pragma once
// A presenter of the platform's dialogs that answers each picker with the next path and keeps
// what it was asked.
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs/dialog_presenter.h"

namespace orvyn::configbackup::testing {

class RecordingPresenter final : public platform::DialogPresenter {
 public:
  int ShowBox(const platform::BoxContent&) override { return 0; }
  std::optional<std::string> ShowFilePicker(const platform::FilePickerRequest& request) override {
    startFolders.push_back(request.initialFolder);
    presetNames.push_back(request.presetName);
    if (answers.empty())
      return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }

  std::vector<std::optional<std::string>> answers;
  std::vector<std::string> startFolders;
  std::vector<std::string> presetNames;
};

}  // namespace orvyn::configbackup::testing
