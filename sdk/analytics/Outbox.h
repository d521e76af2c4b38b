#pragma once
// A durable outbox of records (SQLite in the data folder) with an uploader on a work queue of its own. Add()
// returns once the record is on disk; the uploader posts batches as JSON to the endpoint, deletes them only after a 2xx and
// otherwise retries with a growing wait. A batch that was acknowledged is never posted again, and each
// record carries an id unique across runs ("<session>-<id>") so a receiver can drop a repeat after a lost
// acknowledgement. A record stored with a key (the one thing it reports: the 5th interstitial) is stored at
// most once, and its id is "<install>-<key>", the same in every run on this file, so the repeat of a step
// that ran again after the game was stopped halfway is dropped here or by the receiver.
#include <atomic>
#include <cstdint>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/WorkQueue.h"
#include "sdk/remote_config/HttpClient.h"

struct sqlite3;
struct sqlite3_stmt;

namespace wc::sdk {

struct OutboxOptions {
  std::filesystem::path file;
  std::string endpoint;  // empty: records stay in the outbox
  double timeoutSeconds = 10;
  int batchSize = 100;
  std::int64_t limit = 100000;  // the oldest records go beyond this many
  double retryInitialSeconds = 1;
  double retryMaxSeconds = 300;
  std::string payloadKey = "events";  // {"<payloadKey>": [ ... ]}
  // Sent with every upload and kept only in memory (API keys).
  std::vector<std::pair<std::string, std::string>> headers;
  std::string logName = "Analytics";  // starts this outbox's log lines
  // False: the outbox opens now but uploads only after StartUploads (a service whose key comes later).
  bool uploadAtOnce = true;
  // Null: the platform's client, made when there is an endpoint.
  std::shared_ptr<HttpClient> http;
};

struct OutboxRecord {
  std::int64_t id = 0;
  std::string name;
  std::string parameters;  // a JSON object
  std::int64_t timeMs = 0;  // milliseconds since the Unix epoch
  std::string session;
  std::string key;      // empty for a record stored without one
  std::string eventId;  // what a receiver de-duplicates by: "<install>-<key>", or "<session>-<id>" without a key
};

class Outbox {
 public:
  explicit Outbox(OutboxOptions options);
  ~Outbox();
  Outbox(const Outbox&) = delete;
  Outbox& operator=(const Outbox&) = delete;

  // Starts the uploader (when there is an endpoint) with these headers besides the options' own; once only.
  void StartUploads(std::vector<std::pair<std::string, std::string>> headers = {});
  // Stores one record; `parametersJson` must be a JSON object. Returns once it is durable. With a `key`, it
  // is not stored when a record of that key is already here.
  void Add(std::string_view name, std::string_view parametersJson, std::string_view key = {});
  // Starts no more uploads and waits, at most `grace`, for the answer to the one under way: an upload that
  // already reached the endpoint is then not posted again by the next run. Answers come to the main thread,
  // so this takes in the main-thread queue while it waits. Main thread, before the outbox goes.
  void FinishUploads(std::chrono::milliseconds grace);
  std::int64_t Count() const;
  // Records the receiver rejected in this run and that are kept aside in the file.
  std::int64_t SetAsideCount() const;
  std::vector<OutboxRecord> Records() const;
  const std::string& session() const { return session_; }
  // False when the file could not be used and records are kept in memory for this run.
  bool durable() const { return durable_; }

 private:
  void Open();
  // `damaged`: the refusal was about the file itself, which may then be kept aside.
  bool TryOpen(const std::string& path, std::string& error, bool& damaged);
  void CloseDatabase();
  // The uploader: each step runs on the queue and sends at most one batch.
  void KickLocked();
  void UploadStep();
  struct UploadAnswer {
    long status = 0;
    std::string retryAfter;
    std::string error;
    std::int64_t lastId = 0;
    int size = 0;  // records in the batch
  };
  void OnAnswer(const UploadAnswer& answer);
  void SetAsideLocked(std::int64_t id, long status);
  static bool IsRejection(long status);
  void DropOldestLocked();

  OutboxOptions options_;
  std::string session_;
  bool durable_ = true;
  mutable std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  std::int64_t count_ = 0;
  bool warnedFull_ = false;

  bool uploadsStarted_ = false;
  bool stop_ = false;
  bool stepQueued_ = false;
  bool retryPending_ = false;  // a failed upload waits for its retry time
  bool uploading_ = false;     // a batch is on its way, or its answer is not taken in yet
  std::int64_t sentThrough_ = 0;  // the last id acknowledged in this run; never posted again
  double retryWait_ = 0;
  int batchLimit_ = 1;  // below the batch size while a rejected batch is being split
  std::int64_t setAside_ = 0;
  bool warnedRejected_ = false;
  std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
  // Answers arrive on the main thread, where the outbox is destroyed: one that comes later finds this gone.
  std::shared_ptr<void> alive_ = std::make_shared<int>(0);
  // Last, so it ends (running what is due) while everything its jobs use is still there.
  WorkQueue uploader_;
};

// The records of an outbox file, oldest first, read without changing it. nullopt with `error` set when
// the file cannot be read; an absent file has no records.
std::optional<std::vector<OutboxRecord>> ReadOutboxFile(const std::filesystem::path& file, std::string& error);
// How many records the receiver rejected are kept aside in an outbox file (0 for an absent file).
std::optional<std::int64_t> CountSetAside(const std::filesystem::path& file, std::string& error);
// One record as a JSON line: {"id":..,"event_id":..,"name":..,"parameters":{..},"time":"2024-05-14T15:04:05.123Z","session":..}
std::string OutboxRecordJson(const OutboxRecord& record);

}  // namespace wc::sdk
