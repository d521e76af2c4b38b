#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/console.h>
#include <spdlog/sinks/base_sink.h>
#endif

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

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
  std::map<int, Log::Listener> listeners;
  int nextId = 1;
  std::atomic<bool> console{true};
  std::shared_ptr<spdlog::logger> logger;

  Registry() {
#ifdef __EMSCRIPTEN__
    logger = std::make_shared<spdlog::logger>("wendlecove", std::make_shared<BrowserConsoleSink>());
#else
    logger = spdlog::stderr_color_mt("wendlecove");
#endif
    logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
  }
};

Registry& Reg() {
  static Registry registry;
  return registry;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  Registry& r = Reg();
  if (r.console.load(std::memory_order_relaxed)) {
    switch (level) {
      case LogLevel::Info: r.logger->info("{}", text); break;
      case LogLevel::Warning: r.logger->warn("{}", text); break;
      case LogLevel::Error: r.logger->error("{}", text); break;
    }
  }
  std::lock_guard lock(r.mutex);
  for (auto& [id, listener] : r.listeners) listener(level, text);
}

int Log::AddListener(Listener listener) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  int id = r.nextId++;
  r.listeners.emplace(id, std::move(listener));
  return id;
}

void Log::RemoveListener(int id) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  r.listeners.erase(id);
}

void Log::SetConsoleEnabled(bool enabled) { Reg().console = enabled; }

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
