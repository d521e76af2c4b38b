#pragma once
// Pauses and resumes the game at given game times, as leaving and coming back would on a phone. Headless
// runs use it for --pause-at SECONDS --resume-at SECONDS; each notice is traced ("pause" records).
#include <optional>
#include <string>

#include "engine/core/Engine.h"

namespace wc::notifications {

class PauseSchedule final : public EngineModule {
 public:
  // Nothing when the pair makes sense; otherwise what is wrong with it, for the command line to print.
  static std::optional<std::string> Check(std::optional<double> pauseAt, std::optional<double> resumeAt);

  // Add it to `engine` (AddModule); it sends its notices from PollEvents. Check() the times first.
  PauseSchedule(Engine& engine, std::optional<double> pauseAt, std::optional<double> resumeAt);

  void PollEvents() override;
  bool finished() const { return !pauseAt_ && !resumeAt_; }

 private:
  Engine& engine_;
  std::optional<double> pauseAt_;
  std::optional<double> resumeAt_;
};

}  // namespace wc::notifications
