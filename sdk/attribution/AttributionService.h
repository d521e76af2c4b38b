#pragma once
// The install-attribution service: get the shared client for an API key, and connect, which tells the
// service the application is running. The key is a secret: nothing here writes it to a log line, a file
// or an error message. The app installs the service in use in the context.
#include <chrono>
#include <memory>
#include <string_view>

namespace wc {
class Settings;
}

namespace wc::sdk {

class AttributionClient {
 public:
  virtual ~AttributionClient() = default;
  // Main thread; nothing is returned or awaited.
  virtual void Connect() = 0;
};

class AttributionService {
 public:
  virtual ~AttributionService() = default;
  // The one client for `apiKey`; the same object on every call with that key.
  virtual std::shared_ptr<AttributionClient> GetInstance(std::string_view apiKey) = 0;
  // Before the app lets go of the service: sends nothing new and waits at most `grace` for an answer that is
  // on its way. Main thread.
  virtual void FinishUploads(std::chrono::milliseconds /*grace*/) {}

};

// 32 upper-case letters and digits.
bool IsWellFormedAttributionKey(std::string_view apiKey);

// Declares the attribution.* settings.
void DefineAttributionSettings(Settings& settings);

}  // namespace wc::sdk
