#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/console.h>
#include <spdlog/sinks/base_sink.h>
#endif

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace wc {
namespace {

#ifdef __EMSCRIPTEN__
// A page's console keeps its own levels (and colours): errors go to console.error, warnings to console.warn.
class BrowserConsoleSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    spdlog::memory_buf_t line;
    formatter_->format(message, line);
    std::string text(line.data(), line.size());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (message.level >= spdlog::level::err) {
      emscripten_console_error(text.c_str());
    } else if (message.level == spdlog::level::warn) {
      emscripten_console_warn(text.c_str());
    } else {
      emscripten_console_log(text.c_str());
    }
  }
  void flush_() override {}
};
#endif

struct Registry {
  std::mutex mutex;
  std::map<int, std::shared_ptr<Log::Listener>> listeners;
  int nextId = 1;
  std::atomic<bool> console{true};
  std::atomic<LogLevel> consoleLevel{LogLevel::Info};
  std::shared_ptr<spdlog::logger> logger;

  Registry() {
#ifdef __EMSCRIPTEN__
    logger = std::make_shared<spdlog::logger>("wendlecove", std::make_shared<BrowserConsoleSink>());
#else
    logger = spdlog::stderr_color_mt("wendlecove");
#endif
    logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    logger->set_level(spdlog::level::debug);  // the console's own level filters, before spdlog is reached
  }
};

Registry& Reg() {
  static Registry registry;
  return registry;
}

// A listener may log, add or remove listeners. On the thread that is calling the listeners (it holds the
// registry's lock) a line a listener logs waits in this queue and reaches every listener after the line being
// heard. A line logged while such a nested line is being heard reaches the console only, so a listener that
// logs for every line it hears does not go round for ever.
enum class Dispatching { No, Line, NestedLine };
thread_local Dispatching tDispatching = Dispatching::No;
thread_local std::deque<std::pair<LogLevel, std::string>> tNested;

// Calls every listener present at the moment of each call, so one removed along the way is not called.
void Dispatch(Registry& r, LogLevel level, std::string_view text) {
  std::vector<int> ids;
  ids.reserve(r.listeners.size());
  for (auto& [id, listener] : r.listeners) ids.push_back(id);
  for (int id : ids) {
    auto it = r.listeners.find(id);
    if (it == r.listeners.end()) continue;
    std::shared_ptr<Log::Listener> listener = it->second;  // survives its own removal while it runs
    (*listener)(level, text);
  }
}

// The registry's lock for add and remove, unless this thread holds it already as the caller of a listener.
std::unique_lock<std::mutex> LockUnlessDispatching(Registry& r) {
  return tDispatching != Dispatching::No ? std::unique_lock<std::mutex>() : std::unique_lock<std::mutex>(r.mutex);
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

std::optional<LogLevel> ParseLogLevel(std::string_view name) {
  for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
    if (name == LogLevelName(level)) return level;
  return std::nullopt;
}

void Log::Debug(std::string_view text) { Write(LogLevel::Debug, text); }
void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  Registry& r = Reg();
  if (r.console.load(std::memory_order_relaxed) && level >= r.consoleLevel.load(std::memory_order_relaxed)) {
    switch (level) {
      case LogLevel::Debug: r.logger->debug("{}", text); break;
      case LogLevel::Info: r.logger->info("{}", text); break;
      case LogLevel::Warning: r.logger->warn("{}", text); break;
      case LogLevel::Error: r.logger->error("{}", text); break;
    }
  }
  if (tDispatching == Dispatching::NestedLine) return;
  if (tDispatching == Dispatching::Line) {
    tNested.emplace_back(level, std::string(text));
    return;
  }
  std::lock_guard lock(r.mutex);
  struct Guard {
    Guard() { tDispatching = Dispatching::Line; }
    ~Guard() {
      tDispatching = Dispatching::No;
      tNested.clear();  // a listener threw: the lines it had logged go with it
    }
  } guard;
  Dispatch(r, level, text);
  tDispatching = Dispatching::NestedLine;
  while (!tNested.empty()) {
    auto [nestedLevel, nestedText] = std::move(tNested.front());
    tNested.pop_front();
    Dispatch(r, nestedLevel, nestedText);
  }
}

int Log::AddListener(Listener listener) {
  Registry& r = Reg();
  auto lock = LockUnlessDispatching(r);
  int id = r.nextId++;
  r.listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
  return id;
}

void Log::RemoveListener(int id) {
  Registry& r = Reg();
  auto lock = LockUnlessDispatching(r);
  r.listeners.erase(id);
}

void Log::SetConsoleEnabled(bool enabled) { Reg().console = enabled; }
void Log::SetConsoleLevel(LogLevel level) { Reg().consoleLevel = level; }
LogLevel Log::ConsoleLevel() { return Reg().consoleLevel.load(); }

struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<Line> lines;
};

LogCapture::LogCapture() : state_(new State) {
  State* s = state_;
  id_ = Log::AddListener([s](LogLevel level, std::string_view text) {
    std::lock_guard lock(s->mutex);
    s->lines.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() {
  Log::RemoveListener(id_);
  delete state_;
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

std::vector<std::string> LogCapture::Texts() const {
  std::vector<std::string> out;
  for (auto& l : Lines()) out.push_back(l.text);
  return out;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(state_->mutex);
  return static_cast<int>(std::count_if(state_->lines.begin(), state_->lines.end(),
                                        [&](const Line& l) { return l.text == text; }));
}

bool LogCapture::ContainsSubstring(std::string_view part) const {
  std::lock_guard lock(state_->mutex);
  return std::any_of(state_->lines.begin(), state_->lines.end(),
                     [&](const Line& l) { return l.text.find(part) != std::string::npos; });
}

void LogCapture::Clear() {
  std::lock_guard lock(state_->mutex);
  state_->lines.clear();
}

}  // namespace wc
