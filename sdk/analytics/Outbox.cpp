#include "sdk/analytics/Outbox.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/NoThreads.h"
#include "sdk/remote_config/HttpClient.h"

namespace wc::sdk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string NewSessionId() {
  std::random_device device;
  std::uniform_int_distribution<int> digit(0, 15);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id(32, '0');
  for (char& c : id) c = kHex[digit(device)];
  return id;
}

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Column(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " name TEXT NOT NULL,"
    " parameters TEXT NOT NULL,"
    " time INTEGER NOT NULL,"
    " session TEXT NOT NULL)";
constexpr const char* kSelect = "SELECT id, name, parameters, time, session FROM events";

std::vector<OutboxRecord> SelectRecords(sqlite3* db, std::int64_t afterId, int limit, int& rc) {
  std::vector<OutboxRecord> records;
  std::string sql = std::string(kSelect) + " WHERE id > ? ORDER BY id LIMIT ?";
  sqlite3_stmt* statement = nullptr;
  rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  if (rc != SQLITE_OK) return records;
  sqlite3_bind_int64(statement, 1, afterId);
  sqlite3_bind_int(statement, 2, limit);
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    records.push_back({sqlite3_column_int64(statement, 0), Column(statement, 1), Column(statement, 2),
                       sqlite3_column_int64(statement, 3), Column(statement, 4)});
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  sqlite3_finalize(statement);
  return records;
}

json ParametersOf(const OutboxRecord& record) {
  json parameters = json::parse(record.parameters, nullptr, false);
  // A row damaged on disk still goes out, with its parameters as they were stored.
  return parameters.is_discarded() ? json(record.parameters) : parameters;
}

std::string IsoTime(std::int64_t ms) {
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  int millis = static_cast<int>(ms % 1000);
  if (millis < 0) millis += 1000, --seconds;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buffer[64];
  std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
  char tail[16];
  std::snprintf(tail, sizeof tail, ".%03dZ", millis);
  return std::string(buffer, n) + tail;
}

// Another program's database is left exactly as it is (not even its journal mode changes), to be kept aside
// whole: a file is taken as an outbox only when it holds nothing but an events table of this layout.
bool IsOutboxOrEmpty(sqlite3* db, std::string& error) {
  sqlite3_stmt* others = nullptr;
  int rc = sqlite3_prepare_v2(db,
                              "SELECT count(*) FROM sqlite_schema WHERE name NOT IN ('events', 'sqlite_sequence')",
                              -1, &others, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(others);
  const bool foreign = rc == SQLITE_ROW && sqlite3_column_int64(others, 0) > 0;
  sqlite3_finalize(others);
  if (rc != SQLITE_ROW) {
    error = sqlite3_errmsg(db);
    return false;
  }
  if (foreign) {
    error = "another program's database";
    return false;
  }
  sqlite3_stmt* layout = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'events'", -1, &layout, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(layout);
  const bool hasEvents = rc == SQLITE_ROW && sqlite3_column_int64(layout, 0) > 0;
  sqlite3_finalize(layout);
  if (!hasEvents) return true;
  rc = sqlite3_prepare_v2(db, kSelect, -1, &layout, nullptr);
  sqlite3_finalize(layout);
  if (rc != SQLITE_OK) {
    error = std::string("unexpected table layout: ") + sqlite3_errmsg(db);
    return false;
  }
  return true;
}

// "<file>.unreadable-<seconds>", with "-2", "-3", ... when taken, so an earlier kept file is never replaced.
fs::path FreeAsideName(const fs::path& file) {
  const std::string base = file.string() + ".unreadable-" + std::to_string(NowMs() / 1000);
  fs::path aside = base;
  auto taken = [](const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec)) || fs::exists(fs::symlink_status(path.string() + "-wal", ec));
  };
  for (int n = 2; taken(aside); ++n) aside = base + "-" + std::to_string(n);
  return aside;
}

}  // namespace

Outbox::Outbox(OutboxOptions options) : options_(std::move(options)), session_(NewSessionId()) {
  Open();
  if (options_.uploadAtOnce) StartUploads();
}

void Outbox::StartUploads(std::vector<std::pair<std::string, std::string>> headers) {
  if (uploadsStarted_) return;
  uploadsStarted_ = true;
  // Written before the uploader exists, so it reads them without a lock.
  for (auto& header : headers) options_.headers.push_back(std::move(header));
#ifdef WC_NO_THREADS
  // The uploader waits on its answers, which a page without threads cannot; the records stay for later.
  if (!options_.endpoint.empty()) {
    Log::Warning(options_.logName + ": events are kept in the outbox but not uploaded (this build has no threads)");
  }
#else
  if (!options_.endpoint.empty()) uploader_ = std::thread([this] { UploadLoop(); });
#endif
}

Outbox::~Outbox() {
  {
    std::unique_lock lock(mutex_);
    stop_ = true;
    // An upload under way may already have reached the endpoint: a short wait for its answer keeps that batch
    // from being posted again by the next run. Past the wait it is cancelled.
    const auto grace = std::chrono::duration<double>(std::min(options_.timeoutSeconds, 1.0));
    wake_.wait_for(lock, grace, [&] { return !uploading_; });
  }
  cancel_ = true;
  wake_.notify_all();
  if (uploader_.joinable()) uploader_.join();
  CloseDatabase();
}

void Outbox::CloseDatabase() {
  if (insert_) sqlite3_finalize(insert_);
  insert_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool Outbox::TryOpen(const std::string& path, std::string& error) {
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int code) {
    error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    CloseDatabase();
    return false;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_busy_timeout(db_, 2000);
  if (!IsOutboxOrEmpty(db_, error)) {
    CloseDatabase();
    return false;
  }
  // WAL with synchronous=NORMAL: a record that Add() returned for survives the process being killed.
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", kSchema}) {
    rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
  }
  rc = sqlite3_prepare_v2(db_, "INSERT INTO events (name, parameters, time, session) VALUES (?, ?, ?, ?)", -1,
                          &insert_, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_stmt* count = nullptr;
  rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM events", -1, &count, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  rc = sqlite3_step(count);
  count_ = rc == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
  sqlite3_finalize(count);
  if (rc != SQLITE_ROW) return fail(rc);
  return true;
}

void Outbox::Open() {
  std::error_code ec;
  fs::create_directories(options_.file.parent_path(), ec);
  std::string error;
  if (TryOpen(options_.file.string(), error)) return;

  // A damaged file is moved aside whole (with its journal), so nothing in it is lost, and a new one starts.
  fs::path aside = FreeAsideName(options_.file);
  bool moved = false;
  if (fs::exists(options_.file, ec)) {
    fs::rename(options_.file, aside, ec);
    moved = !ec;
    for (const char* suffix : {"-wal", "-shm"}) {
      fs::path side = options_.file;
      side += suffix;
      fs::path sideAside = aside;
      sideAside += suffix;
      if (fs::exists(side, ec)) fs::rename(side, sideAside, ec);
    }
  }
  if (moved) {
    Log::Error(options_.logName + " outbox " + options_.file.string() + " is unreadable (" + error +
               "); it was kept as " + aside.filename().string() + " and a new outbox started");
    std::string second;
    if (TryOpen(options_.file.string(), second)) return;
    error = second;
  }
  Log::Error(options_.logName + " outbox " + options_.file.string() + " cannot be used (" + error +
             "); records are kept in memory for this run only");
  durable_ = false;
  std::string ignored;
  TryOpen(":memory:", ignored);
}

void Outbox::Add(std::string_view name, std::string_view parametersJson) {
  std::lock_guard lock(mutex_);
  if (!insert_) return;
  sqlite3_bind_text(insert_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(insert_, 2, parametersJson.data(), static_cast<int>(parametersJson.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(insert_, 3, NowMs());
  sqlite3_bind_text(insert_, 4, session_.data(), static_cast<int>(session_.size()), SQLITE_STATIC);
  int rc = sqlite3_step(insert_);
  sqlite3_reset(insert_);
  sqlite3_clear_bindings(insert_);
  if (rc != SQLITE_DONE) {
    Log::Error(options_.logName + " outbox could not store \"" + std::string(name) + "\": " + sqlite3_errmsg(db_));
    return;
  }
  ++count_;
  ++added_;
  if (count_ > options_.limit) DropOldestLocked();
  wake_.notify_one();
}

void Outbox::DropOldestLocked() {
  std::int64_t excess = count_ - options_.limit;
  sqlite3_stmt* drop = nullptr;
  if (sqlite3_prepare_v2(db_, "DELETE FROM events WHERE id IN (SELECT id FROM events ORDER BY id LIMIT ?)", -1, &drop,
                         nullptr) != SQLITE_OK) {
    return;
  }
  sqlite3_bind_int64(drop, 1, excess);
  if (sqlite3_step(drop) == SQLITE_DONE) count_ -= sqlite3_changes(db_);
  sqlite3_finalize(drop);
  if (!warnedFull_) {
    warnedFull_ = true;
    Log::Warning(options_.logName + " outbox holds " + std::to_string(options_.limit) +
                 " records; the oldest are dropped to make room");
  }
}

std::int64_t Outbox::Count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

std::vector<OutboxRecord> Outbox::Records() const {
  std::lock_guard lock(mutex_);
  int rc = SQLITE_OK;
  if (!db_) return {};
  return SelectRecords(db_, 0, static_cast<int>(std::min<std::int64_t>(count_ + 1, 1 << 30)), rc);
}

void Outbox::UploadLoop() {
  using Clock = std::chrono::steady_clock;
  double wait = options_.retryInitialSeconds;
  std::int64_t sentThrough = 0;  // the last id acknowledged in this run; never posted again
  auto nextAttempt = Clock::now();
  std::uint64_t seenAdds = ~std::uint64_t{0};
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (seenAdds == added_) {
      // Nothing new since the last empty read.
      wake_.wait(lock, [&] { return stop_ || seenAdds != added_; });
      continue;
    }
    if (Clock::now() < nextAttempt) {
      wake_.wait_until(lock, nextAttempt, [&] { return stop_; });
      continue;
    }
    std::uint64_t addsBefore = added_;
    int rc = SQLITE_OK;
    auto batch = db_ ? SelectRecords(db_, sentThrough, std::max(1, options_.batchSize), rc) : std::vector<OutboxRecord>{};
    if (batch.empty()) {
      seenAdds = addsBefore;
      continue;
    }
    uploading_ = true;
    lock.unlock();

    json events = json::array();
    for (const OutboxRecord& r : batch) {
      events.push_back({{"event_id", r.session + "-" + std::to_string(r.id)},
                        {"name", r.name},
                        {"parameters", ParametersOf(r)},
                        {"time", r.timeMs},
                        {"session", r.session}});
    }
    HttpRequest request;
    request.url = options_.endpoint;
    request.method = "POST";
    request.body = json{{options_.payloadKey, events}}.dump(-1, ' ', false, json::error_handler_t::replace);
    request.headers = options_.headers;
    request.headers.emplace_back("Content-Type", "application/json");
    request.timeoutSeconds = options_.timeoutSeconds;
    request.maxResponseBytes = 64 * 1024;
    request.cancel = &cancel_;
    HttpResponse response = SendHttpRequest(request);

    lock.lock();
    uploading_ = false;
    wake_.notify_all();
    if (response.Ok()) {
      sentThrough = batch.back().id;
      sqlite3_stmt* remove = nullptr;
      if (sqlite3_prepare_v2(db_, "DELETE FROM events WHERE id <= ?", -1, &remove, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(remove, 1, sentThrough);
        if (sqlite3_step(remove) == SQLITE_DONE) {
          count_ -= sqlite3_changes(db_);
        } else {
          Log::Error(options_.logName + " outbox could not remove sent records: " + sqlite3_errmsg(db_));
        }
        sqlite3_finalize(remove);
      }
      wait = options_.retryInitialSeconds;
      nextAttempt = Clock::now();
      seenAdds = ~std::uint64_t{0};  // look again at once: more may be waiting
    } else if (!stop_) {
      std::string why = response.status ? "HTTP " + std::to_string(response.status) : response.error;
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", wait);
      Log::Warning(options_.logName + " upload failed (" + why + "); retrying in " + seconds + " s");
      nextAttempt = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
      wait = std::min(wait * 2, std::max(options_.retryMaxSeconds, options_.retryInitialSeconds));
      seenAdds = ~std::uint64_t{0};
    }
  }
}

std::optional<std::vector<OutboxRecord>> ReadOutboxFile(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::vector<OutboxRecord>{};
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::vector<OutboxRecord> all;
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    all = SelectRecords(db, 0, 1 << 30, rc);
  }
  if (rc != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return std::nullopt;
  }
  sqlite3_close(db);
  return all;
}

std::string OutboxRecordJson(const OutboxRecord& record) {
  json line = {{"id", record.id},
               {"name", record.name},
               {"parameters", ParametersOf(record)},
               {"time", IsoTime(record.timeMs)},
               {"session", record.session}};
  return line.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace wc::sdk
