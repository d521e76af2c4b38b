#pragma once
// A JSON-lines record of what a run did (--trace FILE): log lines, scene loads, persisted writes and what
// later modules add. Each record carries the game time. Safe from any thread.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace wc {

class Trace {
 public:
  using Value = std::variant<std::string, double, std::int64_t, bool>;
  using Field = std::pair<std::string_view, Value>;

  // Starts writing to `path` (truncates); also records every log line from now on. False if it cannot open.
  static bool Open(const std::string& path);
  static void Close();
  static bool IsOpen();
  static void Record(std::string_view kind, std::initializer_list<Field> fields);
  // The game time stamped on records; the frame loop keeps it current.
  static void SetGameTime(double seconds);
};

}  // namespace wc
