/*
 * Forwards the page side's requests to the launcher context or to free and static functions,
 * holding nothing but a reference to the context, which must outlive it. No answer is cached here,
 * so each question is put afresh. Paths leave as UTF-8 text.
 */
#include "launcher/app/process_page_environment.h"

#include <unistd.h>

#include "foundation/files/file_util.h"
#include "foundation/system/build_revision.h"
#include "launcher/agent/agent_text.h"
#include "launcher/agent/machine_id.h"
#include "launcher/core/installed_versions.h"
#include "launcher/graphics/d3d11_check.h"
#include "launcher/window/page_text_helpers.h"
#include "patch/client/patch_client.h"

namespace orvyn::launcher {
namespace {

constexpr const char* AGENT_VERSION = "2.0.0";
constexpr size_t AGENT_BUFFER = 64;

}  // namespace

std::string ProcessPageEnvironment::GameFolder() const {
  return Utf8Of(m_context.GameFolder());
}

bool ProcessPageEnvironment::IsDx11Available() {
  // The qualifier selects the namespace's function; the bare name would find this method and
  // recurse without end.
  return launcher::IsDx11Available();
}

bool ProcessPageEnvironment::IsDx11Enabled() {
  return m_context.IsDx11Enabled();
}

bool ProcessPageEnvironment::TrialClientExists() {
  // The current Direct3D 11 setting goes into the choice, so the answer can change with it; an
  // empty path counts as missing.
  const std::string trial = Utf8Of(m_context.SelectTrialExecutable(m_context.IsDx11Enabled()));
  return !trial.empty() && foundation::FileUtil::IsFile(foundation::Utf8String(trial.c_str()));
}

uint32_t ProcessPageEnvironment::InstalledExpansionMask() {
  return GetInstalledExpansionMask(GameFolder(), 0);
}

int32_t ProcessPageEnvironment::HighestInstalledExpansion() {
  return GetHighestInstalledExpansion(GameFolder());
}

std::string ProcessPageEnvironment::BuildRevision() {
  return foundation::GetBuildRevision().CStr();
}

std::string ProcessPageEnvironment::LauncherFolder() {
  return Utf8Of(m_context.LauncherFolder());
}

void ProcessPageEnvironment::SetPatchClientRegion(int32_t region) {
  patch::PatchClient::SetRegion(region);
}

void ProcessPageEnvironment::SetPatchClientSessionId(const std::string& sessionId) {
  patch::PatchClient::SetSessionId(foundation::Utf8String(sessionId.c_str()));
}

std::string ProcessPageEnvironment::UserAgent() {
  return BuildUserAgent(AGENT_VERSION, GetLocaleName(0), ComputeMachineId(), AGENT_BUFFER);
}

// Destructors, exit handlers and the flushing of stdio buffers are skipped too, so anything that
// must last has to be written before.
void ProcessPageEnvironment::ExitProcess(int code) {
  // At once: no window, worker or configuration step runs any more.
  ::_exit(code);
}

}  // namespace orvyn::launcher
