/*
 * A reader thread moves the program's output into m_output as it comes, and callers take it from
 * there by line or whole. m_mutex guards the text and m_outputEnded, and m_changed wakes the
 * waiting callers after each change.
 */
#include "testsupport/started_program.h"

#include <utility>

#include "testsupport/program_process.h"

namespace orvyn::testsupport {

StartedProgram::StartedProgram(const std::vector<std::string>& argv)
    : m_process(argv.empty() ? nullptr : StartProgramProcess(argv)) {
  if (m_process)
    m_reader = std::thread([this] { ReadUntilTheEnd(); });
}

StartedProgram::~StartedProgram() {
  if (!m_process)
    return;
  // The kill ends a blocked read, so the join can return; the process must outlive the thread that
  // reads from it.
  Kill();
  m_reader.join();
}

void StartedProgram::ReadUntilTheEnd() {
  char buffer[4096];
  for (;;) {
    // Read before the lock is taken, as this may block while callers need m_output.
    const size_t read = ReadProgramOutput(*m_process, buffer, sizeof(buffer));
    std::lock_guard<std::mutex> lock(m_mutex);
    if (read == 0) {
      m_outputEnded = true;
      m_changed.notify_all();
      return;
    }
    m_output.append(buffer, read);
    m_changed.notify_all();
  }
}

std::optional<std::string> StartedProgram::ReadLine(std::chrono::milliseconds limit) {
  if (!m_process)
    return std::nullopt;
  std::unique_lock<std::mutex> lock(m_mutex);
  size_t end = std::string::npos;
  m_changed.wait_for(lock, limit, [&] {
    end = m_output.find('\n');
    return end != std::string::npos || m_outputEnded;
  });
  // An unfinished last line stays for TakeOutput: of "a\nb" the first call gives "a", the next
  // none.
  if (end == std::string::npos)
    return std::nullopt;
  std::string line = m_output.substr(0, end);
  m_output.erase(0, end + 1);
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return line;
}

std::string StartedProgram::TakeOutput() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return std::exchange(m_output, std::string());
}

std::optional<int> StartedProgram::Wait(std::chrono::milliseconds limit) {
  if (!m_process)
    return std::nullopt;
  // One deadline covers both waits, for the program's end and for the rest of its output.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const std::optional<int> status = WaitProgramProcess(*m_process, limit);
  // What it wrote before its end is taken in too (unless a program it started keeps the output
  // open past the limit).
  if (status) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_until(lock, deadline, [&] { return m_outputEnded; });
  }
  return status;
}

void StartedProgram::Kill() {
  if (m_process)
    KillProgramProcess(*m_process);
}

}  // namespace orvyn::testsupport
