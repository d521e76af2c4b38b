/*
 * Writes one JSON object per line to a file held in process-wide state. Open starts the file and
 * hooks the log, Record adds lines, and Close unhooks the log before it closes the file. gMutex
 * guards the stream, while the atomics are read without it.
 */
#include "engine/core/Trace.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <mutex>

#include "engine/core/Log.h"

namespace wc {
namespace {
std::mutex gMutex;
std::ofstream gOut;
std::atomic<bool> gOpen{false};
std::atomic<double> gTime{0.0};
int gLogListener = 0;
}  // namespace

bool Trace::Open(const std::string& path) {
  {
    std::lock_guard lock(gMutex);
    gOut.open(path, std::ios::out | std::ios::trunc);
    if (!gOut) return false;
    gOpen = true;
  }
  // Registered after the lock is released, since the listener calls Record, which takes gMutex
  // itself.
  gLogListener = Log::AddListener([](LogLevel level, std::string_view text) {
    Record("log", {{"level", std::string(LogLevelName(level))}, {"text", std::string(text)}});
  });
  return true;
}

void Trace::Close() {
  if (gLogListener) Log::RemoveListener(gLogListener);
  gLogListener = 0;
  std::lock_guard lock(gMutex);
  gOpen = false;
  if (gOut.is_open()) gOut.close();
}

bool Trace::IsOpen() { return gOpen; }

void Trace::SetGameTime(double seconds) { gTime = seconds; }

void Trace::Record(std::string_view kind, std::initializer_list<Field> fields) {
  if (!gOpen) return;
  nlohmann::json line;
  line["t"] = gTime.load();
  line["kind"] = kind;
  for (const Field& field : fields) {
    const std::string key(field.first);
    std::visit([&](auto&& v) { line[key] = v; }, field.second);
  }
  // Invalid UTF-8 in a field is replaced; the default handler would throw.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::lock_guard lock(gMutex);
  // Close may have run since the unlocked gOpen check.
  if (gOut.is_open()) {
    gOut << text << '\n';
    gOut.flush();
  }
}

}  // namespace wc
