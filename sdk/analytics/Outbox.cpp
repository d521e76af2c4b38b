#include "sdk/analytics/Outbox.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "sdk/remote_config/RemoteConfigDocument.h"

namespace wc::sdk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kLongestRetryAfterSeconds = 3600;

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

// A record's key names the one thing it reports (the 5th interstitial); at most one record holds a key, and the
// file's install id (random, made with the file) turns the key into an id that is the same in every run.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " name TEXT NOT NULL,"
    " parameters TEXT NOT NULL,"
    " time INTEGER NOT NULL,"
    " session TEXT NOT NULL,"
    " key TEXT)";
constexpr const char* kKeyIndex = "CREATE UNIQUE INDEX IF NOT EXISTS events_by_key ON events (key)";
constexpr const char* kMetaSchema =
    "CREATE TABLE IF NOT EXISTS outbox_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID";
// Records the receiver refused outright (a 4xx about the content) are kept here, out of the upload's way.
constexpr const char* kRejectedSchema =
    "CREATE TABLE IF NOT EXISTS rejected ("
    " id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL,"
    " parameters TEXT NOT NULL,"
    " time INTEGER NOT NULL,"
    " session TEXT NOT NULL,"
    " key TEXT,"
    " status INTEGER NOT NULL,"
    " rejected_time INTEGER NOT NULL)";
constexpr const char* kSelect = "SELECT id, name, parameters, time, session FROM events";
constexpr const char* kSelectKeyed =
    "SELECT id, name, parameters, time, session, key, (SELECT value FROM outbox_meta WHERE name = 'install')"
    " FROM events";

std::vector<OutboxRecord> SelectRecords(sqlite3* db, std::int64_t afterId, int limit, int& rc) {
  std::vector<OutboxRecord> records;
  const std::string where = " WHERE id > ? ORDER BY id LIMIT ?";
  sqlite3_stmt* statement = nullptr;
  // A file of the layout before keys (read without changing it) has no key column and no install id.
  bool keyed = sqlite3_prepare_v2(db, (kSelectKeyed + where).c_str(), -1, &statement, nullptr) == SQLITE_OK;
  if (!keyed) {
    sqlite3_finalize(statement);
    statement = nullptr;
    rc = sqlite3_prepare_v2(db, (kSelect + where).c_str(), -1, &statement, nullptr);
    if (rc != SQLITE_OK) return records;
  }
  sqlite3_bind_int64(statement, 1, afterId);
  sqlite3_bind_int(statement, 2, limit);
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    OutboxRecord record{sqlite3_column_int64(statement, 0), Column(statement, 1), Column(statement, 2),
                        sqlite3_column_int64(statement, 3), Column(statement, 4), {}, {}};
    std::string install;
    if (keyed && sqlite3_column_type(statement, 5) != SQLITE_NULL) {
      record.key = Column(statement, 5);
      install = Column(statement, 6);
    }
    record.eventId = record.key.empty() || install.empty() ? record.session + "-" + std::to_string(record.id)
                                                           : install + "-" + record.key;
    records.push_back(std::move(record));
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  sqlite3_finalize(statement);
  return records;
}

// Brings a file of the layout before keys up to date (its records stay as they are) and gives the file its
// install id once.
int AddKeys(sqlite3* db) {
  sqlite3_stmt* probe = nullptr;
  const bool hasKey = sqlite3_prepare_v2(db, "SELECT key FROM events LIMIT 0", -1, &probe, nullptr) == SQLITE_OK;
  sqlite3_finalize(probe);
  if (!hasKey) {
    int rc = sqlite3_exec(db, "ALTER TABLE events ADD COLUMN key TEXT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  for (const char* sql : {kKeyIndex, kMetaSchema, kRejectedSchema}) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  sqlite3_stmt* install = nullptr;
  int rc = sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO outbox_meta (name, value) VALUES ('install', ?)", -1,
                              &install, nullptr);
  if (rc != SQLITE_OK) return rc;
  const std::string id = NewSessionId();
  sqlite3_bind_text(install, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
  rc = sqlite3_step(install);
  sqlite3_finalize(install);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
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
// `damaged` says whether a refusal is about the file itself (not a database, corrupt, another program's, another
// layout) rather than the machine (a full disk, an I/O error, a lock).
bool IsDamaged(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool IsOutboxOrEmpty(sqlite3* db, std::string& error, bool& damaged) {
  sqlite3_stmt* others = nullptr;
  int rc = sqlite3_prepare_v2(db,
                              "SELECT count(*) FROM sqlite_schema WHERE name NOT IN"
                              " ('events', 'sqlite_sequence', 'events_by_key', 'outbox_meta', 'rejected')",
                              -1, &others, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(others);
  const bool foreign = rc == SQLITE_ROW && sqlite3_column_int64(others, 0) > 0;
  sqlite3_finalize(others);
  if (rc != SQLITE_ROW) {
    error = sqlite3_errmsg(db);
    damaged = IsDamaged(rc);
    return false;
  }
  if (foreign) {
    error = "another program's database";
    damaged = true;
    return false;
  }
  sqlite3_stmt* layout = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'events'", -1, &layout, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(layout);
  const bool hasEvents = rc == SQLITE_ROW && sqlite3_column_int64(layout, 0) > 0;
  sqlite3_finalize(layout);
  if (rc != SQLITE_ROW) {
    error = sqlite3_errmsg(db);
    damaged = IsDamaged(rc);
    return false;
  }
  if (!hasEvents) return true;
  rc = sqlite3_prepare_v2(db, kSelect, -1, &layout, nullptr);
  sqlite3_finalize(layout);
  if (rc != SQLITE_OK) {
    error = std::string("unexpected table layout: ") + sqlite3_errmsg(db);
    damaged = (rc & 0xff) == SQLITE_ERROR || IsDamaged(rc);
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

constexpr const char* kOpenLeftovers[] = {"", "-wal", "-shm", "-journal"};

// Which of the file and its side files are there now.
std::vector<bool> PresentFiles(const fs::path& file) {
  std::vector<bool> present;
  std::error_code ec;
  for (const char* suffix : kOpenLeftovers) present.push_back(fs::exists(fs::symlink_status(file.string() + suffix, ec)));
  return present;
}

// A failed open may leave empty files behind (the database, its side files); nothing of value is in them. Only
// files that were not there before the attempt are removed.
void RemoveEmptyLeftovers(const fs::path& file, const std::vector<bool>& presentBefore) {
  std::error_code ec;
  for (std::size_t i = 0; i < std::size(kOpenLeftovers); ++i) {
    if (presentBefore[i]) continue;
    const fs::path path = file.string() + kOpenLeftovers[i];
    if (fs::is_regular_file(fs::symlink_status(path, ec)) && fs::file_size(path, ec) == 0) fs::remove(path, ec);
  }
}

}  // namespace

Outbox::Outbox(OutboxOptions options)
    : options_(std::move(options)), session_(NewSessionId()), uploader_(options_.logName + " uploads") {
  retryWait_ = options_.retryInitialSeconds;
  batchLimit_ = std::max(1, options_.batchSize);
  if (!options_.endpoint.empty() && !options_.http) options_.http = CreatePlatformHttpClient();
  Open();
  if (options_.uploadAtOnce) StartUploads();
}

void Outbox::StartUploads(std::vector<std::pair<std::string, std::string>> headers) {
  std::lock_guard lock(mutex_);
  if (uploadsStarted_) return;
  uploadsStarted_ = true;
  for (auto& header : headers) options_.headers.push_back(std::move(header));
  // Records left by an earlier run go out too.
  KickLocked();
}

Outbox::~Outbox() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // An upload still under way is cancelled; its batch goes again with the next run.
  alive_.reset();
  *cancel_ = true;
  uploader_.Shutdown();
  CloseDatabase();
}

void Outbox::FinishUploads(std::chrono::milliseconds grace) {
  auto end = std::chrono::steady_clock::now() + grace;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      if (!uploading_) return;
    }
    if (std::chrono::steady_clock::now() >= end) return;
    WorkQueue::RunMainLoopSlice(std::chrono::milliseconds(1));
    MainThread::Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void Outbox::CloseDatabase() {
  if (insert_) sqlite3_finalize(insert_);
  insert_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool Outbox::TryOpen(const std::string& path, std::string& error, bool& damaged) {
  damaged = false;
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int code) {
    error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    damaged = IsDamaged(code);
    CloseDatabase();
    return false;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_busy_timeout(db_, 2000);
  if (!IsOutboxOrEmpty(db_, error, damaged)) {
    CloseDatabase();
    return false;
  }
  // WAL with synchronous=NORMAL: a record that Add() returned for survives the process being killed.
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", kSchema}) {
    rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
  }
  rc = AddKeys(db_);
  if (rc != SQLITE_OK) return fail(rc);
  rc = sqlite3_prepare_v2(db_,
                          "INSERT OR IGNORE INTO events (name, parameters, time, session, key) VALUES (?, ?, ?, ?, ?)",
                          -1, &insert_, nullptr);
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
  const std::vector<bool> presentBefore = PresentFiles(options_.file);
  const bool existed = presentBefore[0];
  std::string error;
  bool damaged = false;
  if (TryOpen(options_.file.string(), error, damaged)) return;
  // Something that is not a file where the outbox belongs (a folder) is not the machine's passing fault either.
  if (existed && !fs::is_regular_file(fs::status(options_.file, ec))) damaged = true;

  // A damaged file is moved aside whole (with its journal), so nothing in it is lost, and a new one starts.
  // A file the machine cannot use now (a full disk, an I/O error, a lock) is left as it is, records inside,
  // for the next run to read.
  fs::path aside = FreeAsideName(options_.file);
  bool moved = false;
  if (existed && damaged) {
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
    if (TryOpen(options_.file.string(), second, damaged)) return;
    error = second;
  }
  RemoveEmptyLeftovers(options_.file, presentBefore);
  Log::Error(options_.logName + " outbox " + options_.file.string() + " cannot be used (" + error +
             "); records are kept in memory for this run only");
  durable_ = false;
  std::string ignored;
  TryOpen(":memory:", ignored, damaged);
}

void Outbox::Add(std::string_view name, std::string_view parametersJson, std::string_view key) {
  std::lock_guard lock(mutex_);
  if (!insert_) return;
  sqlite3_bind_text(insert_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(insert_, 2, parametersJson.data(), static_cast<int>(parametersJson.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(insert_, 3, NowMs());
  sqlite3_bind_text(insert_, 4, session_.data(), static_cast<int>(session_.size()), SQLITE_STATIC);
  if (key.empty()) {
    sqlite3_bind_null(insert_, 5);
  } else {
    sqlite3_bind_text(insert_, 5, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  }
  int rc = sqlite3_step(insert_);
  const bool stored = rc == SQLITE_DONE && sqlite3_changes(db_) > 0;
  sqlite3_reset(insert_);
  sqlite3_clear_bindings(insert_);
  if (rc != SQLITE_DONE) {
    Log::Error(options_.logName + " outbox could not store \"" + std::string(name) + "\": " + sqlite3_errmsg(db_));
    return;
  }
  if (!stored) {
    // The step that posts it ran again after the game was stopped halfway; the record it made is kept.
    Log::Debug(options_.logName + " outbox already holds \"" + std::string(key) + "\"; not stored again");
    return;
  }
  ++count_;
  if (count_ > options_.limit) DropOldestLocked();
  KickLocked();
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

std::int64_t Outbox::SetAsideCount() const {
  std::lock_guard lock(mutex_);
  return setAside_;
}

std::vector<OutboxRecord> Outbox::Records() const {
  std::lock_guard lock(mutex_);
  int rc = SQLITE_OK;
  if (!db_) return {};
  return SelectRecords(db_, 0, static_cast<int>(std::min<std::int64_t>(count_ + 1, 1 << 30)), rc);
}

void Outbox::KickLocked() {
  if (!uploadsStarted_ || options_.endpoint.empty() || stop_ || stepQueued_ || retryPending_ || uploading_) return;
  stepQueued_ = true;
  uploader_.Post([this] { UploadStep(); });
}

void Outbox::UploadStep() {
  std::vector<OutboxRecord> batch;
  {
    std::lock_guard lock(mutex_);
    stepQueued_ = false;
    if (stop_ || !db_) return;
    int rc = SQLITE_OK;
    batch = SelectRecords(db_, sentThrough_, std::max(1, std::min(batchLimit_, options_.batchSize)), rc);
    if (batch.empty()) return;  // the next Add looks again
    uploading_ = true;
  }
  json events = json::array();
  for (const OutboxRecord& r : batch) {
    events.push_back({{"event_id", r.eventId},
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
  request.cancel = cancel_;
  options_.http->Send(std::move(request), [this, alive = std::weak_ptr<void>(alive_), lastId = batch.back().id,
                                           size = static_cast<int>(batch.size())](HttpResponse response) {
    if (alive.expired()) return;
    UploadAnswer answer{response.status, std::move(response.retryAfter), std::move(response.error), lastId, size};
    uploader_.Post([this, answer = std::move(answer)] { OnAnswer(answer); });
  });
}

void Outbox::OnAnswer(const UploadAnswer& answer) {
  std::lock_guard lock(mutex_);
  uploading_ = false;
  if (answer.status >= 200 && answer.status < 300) {
    sentThrough_ = answer.lastId;
    sqlite3_stmt* remove = nullptr;
    if (db_ && sqlite3_prepare_v2(db_, "DELETE FROM events WHERE id <= ?", -1, &remove, nullptr) == SQLITE_OK) {
      sqlite3_bind_int64(remove, 1, sentThrough_);
      if (sqlite3_step(remove) == SQLITE_DONE) {
        count_ -= sqlite3_changes(db_);
      } else {
        Log::Error(options_.logName + " outbox could not remove sent records: " + sqlite3_errmsg(db_));
      }
      sqlite3_finalize(remove);
    }
    retryWait_ = options_.retryInitialSeconds;
    batchLimit_ = std::min(options_.batchSize, batchLimit_ * 2);
    KickLocked();  // more may be waiting
    return;
  }
  if (stop_) return;
  if (IsRejection(answer.status)) {
    // The receiver refuses the content: halve the batch until the one record it refuses stands alone, then set
    // that record aside, so the records after it still flow.
    if (answer.size > 1) {
      batchLimit_ = std::max(1, answer.size / 2);
    } else {
      SetAsideLocked(answer.lastId, answer.status);
    }
    KickLocked();
    return;
  }
  std::string why = answer.status ? "HTTP " + std::to_string(answer.status) : answer.error;
  double wait = retryWait_;
  // A receiver that says when to come back is believed, within reason: a hostile or broken date cannot park
  // the records for longer than kLongestRetryAfter.
  const auto now = std::chrono::system_clock::now();
  if (auto until = ParseRetryAfter(answer.retryAfter, now)) {
    double asked = std::chrono::duration<double>(*until - now).count();
    wait = std::clamp(asked, wait, std::max(wait, kLongestRetryAfterSeconds));
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", wait);
  Log::Warning(options_.logName + " upload failed (" + why + "); retrying in " + seconds + " s");
  retryPending_ = true;
  uploader_.PostAfter(std::chrono::duration_cast<WorkQueue::Clock::duration>(std::chrono::duration<double>(wait)),
                      [this] {
                        std::lock_guard lock(mutex_);
                        retryPending_ = false;
                        KickLocked();
                      });
  retryWait_ = std::min(retryWait_ * 2, std::max(options_.retryMaxSeconds, options_.retryInitialSeconds));
}

void Outbox::SetAsideLocked(std::int64_t id, long status) {
  if (!db_) return;
  const bool started = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* move = nullptr;
  int rc = sqlite3_prepare_v2(db_,
                              "INSERT OR REPLACE INTO rejected (id, name, parameters, time, session, key, status,"
                              " rejected_time) SELECT id, name, parameters, time, session, key, ?, ? FROM events"
                              " WHERE id = ?",
                              -1, &move, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_int64(move, 1, status);
    sqlite3_bind_int64(move, 2, NowMs());
    sqlite3_bind_int64(move, 3, id);
    rc = sqlite3_step(move) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
  }
  sqlite3_finalize(move);
  sqlite3_stmt* remove = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, "DELETE FROM events WHERE id = ?", -1, &remove, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_int64(remove, 1, id);
    rc = sqlite3_step(remove) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
  }
  const int removed = rc == SQLITE_OK ? sqlite3_changes(db_) : 0;
  sqlite3_finalize(remove);
  if (rc != SQLITE_OK) {
    const std::string message = sqlite3_errmsg(db_);
    if (started) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // Not set aside: skipped for this run only, so the records behind it flow; the next run tries it again.
    sentThrough_ = std::max(sentThrough_, id);
    Log::Error(options_.logName + " outbox could not set aside a record the receiver rejected: " + message);
    return;
  }
  if (started) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  count_ -= removed;
  ++setAside_;
  if (!warnedRejected_) {
    warnedRejected_ = true;
    Log::Warning(options_.logName + " receiver rejected a record (HTTP " + std::to_string(status) +
                 "); it is kept aside in " + options_.file.filename().string() + " and uploads go on");
  }
}

bool Outbox::IsRejection(long status) {
  // About the request's content, so sending it again unchanged cannot succeed. Authentication, rate limits,
  // timeouts and missing endpoints are about the moment or the set-up, and are retried.
  return status == 400 || status == 413 || status == 415 || status == 422;
}

namespace {

// Read-write (nothing is written): the last connection to a WAL store removes its -wal and -shm files as it
// closes, which a read-only one cannot. A file this user may not write is still read, read-only.
int OpenForReading(const std::filesystem::path& file, sqlite3*& db) {
  int rc = sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    db = nullptr;
    rc = sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  }
  return rc;
}

}  // namespace

std::optional<std::vector<OutboxRecord>> ReadOutboxFile(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::vector<OutboxRecord>{};
  sqlite3* db = nullptr;
  int rc = OpenForReading(file, db);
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

std::optional<std::int64_t> CountSetAside(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return 0;
  sqlite3* db = nullptr;
  int rc = OpenForReading(file, db);
  std::int64_t count = 0;
  sqlite3_stmt* statement = nullptr;
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    // A file from before records were set aside has no such table, and nothing set aside.
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM rejected", -1, &statement, nullptr) == SQLITE_OK) {
      rc = sqlite3_step(statement);
      if (rc == SQLITE_ROW) count = sqlite3_column_int64(statement, 0), rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
  }
  if (rc != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return std::nullopt;
  }
  sqlite3_close(db);
  return count;
}

std::string OutboxRecordJson(const OutboxRecord& record) {
  json line = {{"id", record.id},
               {"event_id", record.eventId},
               {"name", record.name},
               {"parameters", ParametersOf(record)},
               {"time", IsoTime(record.timeMs)},
               {"session", record.session}};
  return line.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace wc::sdk
