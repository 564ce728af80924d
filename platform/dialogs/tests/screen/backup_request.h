#pragma once
// The pickers the screen tests show: the backup tool's, in a folder of the test's.
#include <string>

#include "platform/dialogs/dialog_presenter.h"

namespace orvyn::platform {

inline FilePickerRequest BackupSaveRequest(const std::string& folder) {
  FilePickerRequest request;
  request.kind = FilePickerKind::Save;
  request.title = "Select a folder to store your backup file.";
  request.filters = {{"ORVYN config backup file(*.fea)", "*.fea"}};
  request.presetName = "ORVYNconf.fea";
  request.defaultExtension = "fea";
  request.initialFolder = folder;
  request.confirmOverwrite = true;
  return request;
}

// The restore's open picker: only a file that exists.
inline FilePickerRequest BackupOpenRequest(const std::string& folder) {
  FilePickerRequest request = BackupSaveRequest(folder);
  request.kind = FilePickerKind::Open;
  request.fileMustExist = true;
  request.confirmOverwrite = false;
  return request;
}

}  // namespace orvyn::platform
