#pragma once
// The engine's log: debug, information, warning and error lines, written through spdlog to standard error.
// The console shows the lines at or above its level (information unless set); listeners (the trace file, the
// test capture) see every line with its level, whatever the console shows.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wc {

enum class LogLevel { Debug, Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);
// "debug", "info", "warning" or "error"; nothing for any other text.
std::optional<LogLevel> ParseLogLevel(std::string_view name);

class Log {
 public:
  using Listener = std::function<void(LogLevel, std::string_view)>;

  // Per-object chatter and developer lines: in the trace, on the console only at the debug level.
  static void Debug(std::string_view text);
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Returns an id for RemoveListener. Listeners run on the thread that logged, one line at a time. A listener
  // may log: its line reaches every listener once the line being heard has reached them all (a line logged
  // while hearing such a line goes to the console only). It may also add or remove listeners; one removed is
  // not called again.
  static int AddListener(Listener listener);
  static void RemoveListener(int id);

  // Console output can be silenced (tests, command-line tools printing JSON).
  static void SetConsoleEnabled(bool enabled);
  // Lines below this level stay off the console (listeners still hear them).
  static void SetConsoleLevel(LogLevel level);
  static LogLevel ConsoleLevel();
};

// Records every line logged while it lives; used by tests to check the exact texts the game owes.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> Lines() const;
  std::vector<std::string> Texts() const;
  bool Contains(std::string_view text) const;   // a whole line equal to text
  int Count(std::string_view text) const;       // lines equal to text
  bool ContainsSubstring(std::string_view part) const;
  void Clear();

 private:
  struct State;
  State* state_;
  int id_;
};

}  // namespace wc
