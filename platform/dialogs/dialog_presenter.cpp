/*
 * Holds one process-wide presenter pointer that scoped objects swap in and restore, and that
 * CurrentDialogPresenter checks before the environment.
 */
#include "platform/dialogs/dialog_presenter.h"

#include <atomic>

#include "platform/dialogs/scripted_dialogs.h"

namespace orvyn::platform {
namespace {

std::atomic<DialogPresenter*> g_installed{nullptr};

}  // namespace

ScopedDialogPresenter::ScopedDialogPresenter(DialogPresenter& presenter)
    : m_previous(g_installed.exchange(&presenter)) {}

// Puts back what the constructor displaced, so nested objects must end in reverse order of their
// creation.
ScopedDialogPresenter::~ScopedDialogPresenter() {
  g_installed.store(m_previous);
}

DialogPresenter* CurrentDialogPresenter() {
  if (DialogPresenter* installed = g_installed.load())
    return installed;
  return ScriptedDialogs::FromEnvironment();
}

}  // namespace orvyn::platform
