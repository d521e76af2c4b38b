#include "sdk/notifications/PauseSchedule.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace wc::notifications {

std::optional<std::string> PauseSchedule::Check(std::optional<double> pauseAt, std::optional<double> resumeAt) {
  auto bad = [](std::optional<double> t) { return t && (!std::isfinite(*t) || *t < 0); };
  if (bad(pauseAt)) return "--pause-at needs a number of seconds, 0 or more";
  if (bad(resumeAt)) return "--resume-at needs a number of seconds, 0 or more";
  if (resumeAt && !pauseAt) return "--resume-at needs --pause-at";
  if (resumeAt && *resumeAt <= *pauseAt) return "--resume-at must come after --pause-at";
  return std::nullopt;
}

PauseSchedule::PauseSchedule(Engine& engine, std::optional<double> pauseAt, std::optional<double> resumeAt)
    : engine_(engine), pauseAt_(pauseAt), resumeAt_(resumeAt) {}

void PauseSchedule::PollEvents() {
  // Polled at the start of the frame whose game time is already current, so the notice goes out this frame.
  const double now = engine_.unscaledFrameTime();
  auto send = [&](bool paused) {
    Log::Info(paused ? "The game is paused on command." : "The game is resumed on command.");
    Trace::Record("pause", {{"paused", paused}, {"source", std::string("command")}});
    engine_.NotifyPause(paused);
  };
  if (pauseAt_ && now >= *pauseAt_) {
    pauseAt_.reset();
    send(true);
  }
  // A resume never goes out in the same frame as its pause: the paused state lasts at least one frame.
  else if (!pauseAt_ && resumeAt_ && now >= *resumeAt_) {
    resumeAt_.reset();
    send(false);
  }
}

}  // namespace wc::notifications
