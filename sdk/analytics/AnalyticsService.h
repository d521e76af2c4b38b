#pragma once
// The analytics service the game reports to: an event by name, with or without text parameters. Every
// event is checked against the usual analytics rules first; one that breaks them is dropped with a warning
// naming the rule. The app installs the service in use in the context.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wc {
class Settings;
}

namespace wc::sdk {

// The service's predefined level-end event and its parameter.
inline constexpr std::string_view kEventLevelEnd = "level_end";
inline constexpr std::string_view kParameterLevel = "level";

inline constexpr std::size_t kMaxNameLength = 40;
inline constexpr std::size_t kMaxParameters = 25;
inline constexpr std::size_t kMaxValueLength = 100;  // characters (UTF-8 code points)

struct Parameter {
  std::string name;
  std::string value;
  bool operator==(const Parameter&) const = default;
};

struct AnalyticsEvent {
  std::string name;
  std::vector<Parameter> parameters;
  std::string parametersJson;  // the parameters as one JSON object, in order: {"level":"5"}
  // Names the one thing the event reports ("inst_shown:5", the 5th interstitial), or empty. An event logged
  // again under its key (a step that ran again after the game was stopped halfway) is recorded once.
  std::string key;
};

// The rule `name` and `parameters` break, or nullopt when they break none.
std::optional<std::string> CheckAnalyticsEvent(std::string_view name, const std::vector<Parameter>& parameters);

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;

  // Main thread. Never fails toward the caller.
  void LogEvent(std::string_view name);
  void LogEvent(std::string_view name, const std::vector<Parameter>& parameters);
  // An event that reports one counted thing, named by `key` (AnalyticsEvent::key); an empty key is LogEvent.
  void LogEventOnce(std::string_view key, std::string_view name, const std::vector<Parameter>& parameters = {});
  // Before the app lets go of the service: sends nothing new and waits at most `grace` for an answer that is
  // on its way. Main thread.
  virtual void FinishUploads(std::chrono::milliseconds /*grace*/) {}

 protected:
  // Receives each event that passed the rules.
  virtual void Deliver(const AnalyticsEvent& event) = 0;
};

// Declares the analytics.* settings.
void DefineAnalyticsSettings(Settings& settings);

}  // namespace wc::sdk
