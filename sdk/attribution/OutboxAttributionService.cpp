/*
 * Records each attribution connect in an outbox and lets uploads start once an API key is known.
 * The service opens the outbox when it is built and holds it back; the first GetInstance call
 * starts its uploads with the key and moves it into the one client. From then on the client owns
 * the outbox, and the service reaches it through the client to finish uploads. A mutex guards this
 * hand-over.
 */
#include "sdk/attribution/OutboxAttributionService.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace wc::sdk {
namespace {

class OutboxAttributionService;

class OutboxAttributionClient final : public AttributionClient {
 public:
  explicit OutboxAttributionClient(std::unique_ptr<Outbox> outbox) : outbox_(std::move(outbox)) {}
  void Connect() override {
    // The first connect of a run is its start; every later one follows a return from the background.
    const char* kind = connects_++ == 0 ? "start" : "resume";
    // kind is one of two fixed words, so the JSON needs no escaping.
    outbox_->Add("connect", std::string("{\"kind\":\"") + kind + "\"}");
    Log::Debug(std::string("Attribution connect recorded (") + kind + ")");
  }
  Outbox& outbox() { return *outbox_; }

 private:
  std::unique_ptr<Outbox> outbox_;
  int connects_ = 0;
};

class OutboxAttributionService final : public AttributionService {
 public:
  // The outbox opens now (the app makes its services before the first frame, off the main thread); its
  // uploads wait for the key that GetInstance brings.
  explicit OutboxAttributionService(OutboxOptions options) {
    options.uploadAtOnce = false;
    pending_ = std::make_unique<Outbox>(std::move(options));
  }

  std::shared_ptr<AttributionClient> GetInstance(std::string_view apiKey) override {
    std::lock_guard lock(mutex_);
    // A malformed key is reported once and still used; refusing it is left to the receiving
    // service.
    if (!IsWellFormedAttributionKey(apiKey) && !warnedMalformed_) {
      warnedMalformed_ = true;
      Log::Error("The attribution API key is malformed (it must be 32 upper-case letters and digits); the "
                 "service will refuse the uploads");
    }
    if (client_) {
      if (apiKey != key_) Log::Error("Attribution was started with another API key; the first one stays in use");
      return client_;
    }
    key_ = std::string(apiKey);
    // Runs once, before the move below empties pending_; later calls return client_ above and
    // never touch the null pointer.
    pending_->StartUploads({{"Authorization", "Bearer " + key_}});
    client_ = std::make_shared<OutboxAttributionClient>(std::move(pending_));
    return client_;
  }

  void FinishUploads(std::chrono::milliseconds grace) override {
    std::lock_guard lock(mutex_);
    // Without a client no uploads were started, so there is nothing to wait for.
    if (client_) client_->outbox().FinishUploads(grace);
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<Outbox> pending_;  // until the first GetInstance
  std::string key_;
  std::shared_ptr<OutboxAttributionClient> client_;
  bool warnedMalformed_ = false;
};

}  // namespace

std::shared_ptr<AttributionService> CreateOutboxAttributionService(OutboxOptions options) {
  return std::make_shared<OutboxAttributionService>(std::move(options));
}

std::shared_ptr<AttributionService> CreateRealAttributionService(const Settings& settings,
                                                                 const std::filesystem::path& dataDir) {
  OutboxOptions options;
  options.file = dataDir / kAttributionOutboxFile;
  options.endpoint = settings.GetString("attribution.endpoint");
  options.timeoutSeconds = settings.GetDouble("attribution.timeout_seconds");
  options.retryInitialSeconds = std::max(0.001, settings.GetDouble("attribution.retry_initial_seconds"));
  // The ceiling never falls below the first wait: an initial 600 s with a maximum of 300 s gives
  // 600 for both.
  options.retryMaxSeconds = std::max(options.retryInitialSeconds, settings.GetDouble("attribution.retry_max_seconds"));
  options.payloadKey = "connects";
  options.logName = "Attribution";
  return CreateOutboxAttributionService(std::move(options));
}

}  // namespace wc::sdk
