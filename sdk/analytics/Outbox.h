#pragma once
// A durable outbox of records (SQLite in the data folder) with an uploader thread. Add() returns once the
// record is on disk; the uploader posts batches as JSON to the endpoint, deletes them only after a 2xx and
// otherwise retries with a growing wait. A batch that was acknowledged is never posted again, and each
// record carries an id unique across runs ("<session>-<id>") so a receiver can drop a repeat after a lost
// acknowledgement. A record stored with a key (the one thing it reports: the 5th interstitial) is stored at
// most once, and its id is "<install>-<key>", the same in every run on this file, so the repeat of a step
// that ran again after the game was stopped halfway is dropped here or by the receiver.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
  std::int64_t Count() const;
  std::vector<OutboxRecord> Records() const;
  const std::string& session() const { return session_; }
  // False when the file could not be used and records are kept in memory for this run.
  bool durable() const { return durable_; }

 private:
  void Open();
  bool TryOpen(const std::string& path, std::string& error);
  void CloseDatabase();
  void UploadLoop();
  void DropOldestLocked();

  OutboxOptions options_;
  std::string session_;
  bool durable_ = true;
  mutable std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  std::int64_t count_ = 0;
  bool warnedFull_ = false;

  std::uint64_t added_ = 0;  // rises with every Add, so the uploader knows when to look again

  std::condition_variable wake_;
  bool uploadsStarted_ = false;
  bool stop_ = false;
  bool uploading_ = false;  // a batch is on its way; the destructor waits briefly for its answer
  std::atomic<bool> cancel_{false};
  std::thread uploader_;
};

// The records of an outbox file, oldest first, read without changing it. nullopt with `error` set when
// the file cannot be read; an absent file has no records.
std::optional<std::vector<OutboxRecord>> ReadOutboxFile(const std::filesystem::path& file, std::string& error);
// One record as a JSON line: {"id":..,"event_id":..,"name":..,"parameters":{..},"time":"2024-05-14T15:04:05.123Z","session":..}
std::string OutboxRecordJson(const OutboxRecord& record);

}  // namespace wc::sdk
