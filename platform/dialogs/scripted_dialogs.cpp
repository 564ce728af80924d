/*
 * Stands in for the user: each box or picker takes the next line of a script, turns it into an
 * answer of its own kind or falls back, and records the result. Both kinds share one position in
 * the list, so a line is spent by whichever dialog comes next, even when it does not fit. Taking
 * the line and recording the answer happen under one lock, which keeps the record in the order in
 * which the answers were used.
 */
#include "platform/dialogs/scripted_dialogs.h"

#include <charconv>
#include <cstdlib>

#include "platform/core/environment.h"
#include "platform/dialogs/box_styles.h"
#include "platform/dialogs/log_file.h"
#include "platform/fs/whole_append.h"

namespace orvyn::platform {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// Words match in lower case only, and a number must fill the line: "7" gives 7, while "7x", "file
// /x" and a number too large for an int give nothing. The number is not compared with the box's
// buttons.
std::optional<int> BoxAnswerOf(std::string_view line) {
  struct Word {
    const char* word;
    int answer;
  };
  static constexpr Word kWords[] = {{"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT},
                                    {"retry", IDRETRY}, {"ignore", IDIGNORE}, {"yes", IDYES},
                                    {"no", IDNO}};
  for (const Word& w : kWords) {
    if (line == w.word)
      return w.answer;
  }
  int number = 0;
  const auto result = std::from_chars(line.data(), line.data() + line.size(), number);
  if (result.ec == std::errc() && result.ptr == line.data() + line.size())
    return number;
  return std::nullopt;
}

}  // namespace

std::vector<std::string> ParseDialogScript(std::string_view scriptText) {
  std::vector<std::string> answers;
  size_t start = 0;
  while (start < scriptText.size()) {
    size_t end = scriptText.find('\n', start);
    if (end == std::string_view::npos)
      end = scriptText.size();
    // Trimming comes first, so an indented '#' still marks a comment and a carriage return before
    // the line break is dropped.
    const std::string_view line = Trim(scriptText.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line.front() != '#')
      answers.emplace_back(line);
  }
  return answers;
}

ScriptedDialogs::ScriptedDialogs(std::vector<std::string> answers, std::string logPath)
    : m_answers(std::move(answers)), m_logPath(std::move(logPath)) {}

ScriptedDialogs* ScriptedDialogs::FromEnvironment() {
  // The environment is read once, on the first call; later changes to it have no effect. An empty
  // value counts as not set.
  static ScriptedDialogs* const scripted = []() -> ScriptedDialogs* {
    const std::string script = GetEnvironmentValue(BOX_SCRIPT_VARIABLE).value_or("");
    const std::string log = GetEnvironmentValue(BOX_LOG_VARIABLE).value_or("");
    const bool hasScript = !script.empty();
    const bool hasLog = !log.empty();
    if (!hasScript && !hasLog)
      return nullptr;
    // Static, so the pointer stays valid after the lambda returns. With a log alone the answer
    // list is empty: boxes take their default buttons and pickers are cancelled.
    static ScriptedDialogs fromEnvironment(
        hasScript ? ParseDialogScript(detail::ReadLogFile(script)) : std::vector<std::string>(),
        hasLog ? log : std::string());
    return &fromEnvironment;
  }();
  return scripted;
}

// The caller must hold m_lock, because this moves m_next.
std::optional<std::string> ScriptedDialogs::NextAnswer() {
  if (m_next >= m_answers.size())
    return std::nullopt;
  return m_answers[m_next++];
}

// Called with m_lock held. The line is kept in memory even when it also goes to a file, since
// Shown reads it from there.
void ScriptedDialogs::Record(const std::string& line) {
  m_shown += line;
  if (m_logPath.empty())
    return;
  AppendWhole(m_logPath, line);
}

int ScriptedDialogs::ShowBox(const BoxContent& box) {
  std::lock_guard guard(m_lock);
  const std::optional<std::string> line = NextAnswer();
  const std::optional<int> scripted = line ? BoxAnswerOf(*line) : std::nullopt;
  const int answer = scripted.value_or(DefaultBoxAnswer(box.style));
  Record(FormatBoxLogLine(box, answer));
  return answer;
}

std::optional<std::string> ScriptedDialogs::ShowFilePicker(const FilePickerRequest& request) {
  std::lock_guard guard(m_lock);
  const std::optional<std::string> line = NextAnswer();
  std::optional<std::string> chosen;
  // Skips the five characters of "file ". The path is returned as the script gives it: no default
  // extension is added and no file is looked for.
  if (line && line->starts_with("file ")) {
    std::string path(Trim(std::string_view(*line).substr(5)));
    if (!path.empty())
      chosen = std::move(path);
  }
  // A cancelled picker is recorded too, with an empty path.
  Record(FormatPickerLogLine(request, chosen.value_or(std::string())));
  return chosen;
}

std::vector<DialogLogEntry> ScriptedDialogs::Shown() const {
  std::lock_guard guard(m_lock);
  return ParseDialogLog(m_shown);
}

}  // namespace orvyn::platform
