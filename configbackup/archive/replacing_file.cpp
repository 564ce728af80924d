#include "configbackup/archive/replacing_file.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace orvyn::configbackup {
namespace {

std::atomic<unsigned> g_nextTemporary{0};

// Hidden, short (a long target name must not make it too long) and matching none of the names
// that a scan of the settings picks up.
std::string TemporaryName() {
  return ".orvynconfig-" + std::to_string(::getpid()) + "-" +
         std::to_string(g_nextTemporary.fetch_add(1)) + ".tmp";
}

}  // namespace

int ReplacingFile::Create(const std::string& targetName) {
  Discard();
  int error = EEXIST;
  // A name left behind by a process that died is passed over.
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    m_name = TemporaryName();
    error = m_folder.Open(m_name, OpenMode::CreateReadWrite, m_file);
  }
  if (error != 0) {
    m_file.reset();
    m_name.clear();
    return error;
  }
  m_target = targetName;
  return 0;
}

int ReplacingFile::Commit(const FileTimes* times) {
  if (!m_file)
    return EBADF;
  int error = m_file->Flush();
  const int closeError = m_file->Close();
  if (error == 0)
    error = closeError;
  m_file.reset();
  if (error == 0 && times != nullptr)
    m_folder.SetTimes(m_name, *times);
  if (error == 0)
    error = m_folder.Rename(m_name, m_target);
  if (error != 0)
    m_folder.RemoveFile(m_name);
  m_name.clear();
  return error;
}

void ReplacingFile::Discard() {
  if (m_file) {
    m_file->Close();
    m_file.reset();
  }
  if (!m_name.empty()) {
    m_folder.RemoveFile(m_name);
    m_name.clear();
  }
}

}  // namespace orvyn::configbackup
