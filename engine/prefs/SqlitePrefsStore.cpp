// The save store on SQLite: one WITHOUT ROWID table, WAL journal, synchronous=NORMAL, one transaction per write.
// Just over 500 lines, kept whole: opening, the damaged-file rules, the lock timeouts and the writes all work on
// one connection and its prepared statements.
#include <sqlite3.h>

#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/prefs/StoreFile.h"

namespace wc::prefs {
namespace fs = std::filesystem;

namespace {

// "WCOV" in the database header marks the file as ours; user_version is the layout of its table.
constexpr int kApplicationId = 0x57434F56;
constexpr int kSchemaVersion = 1;

// STRICT and the CHECKs keep every row exactly one 32-bit int or one text, whoever else writes to the file.
constexpr const char* kCreateSchema =
    "CREATE TABLE prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " int_value INTEGER CHECK (int_value BETWEEN -2147483648 AND 2147483647),"
    " text_value TEXT,"
    " CHECK ((int_value IS NULL) <> (text_value IS NULL))"
    ") STRICT, WITHOUT ROWID;"
    "PRAGMA application_id = 1464029014;"  // kApplicationId
    "PRAGMA user_version = 1;";            // kSchemaVersion
static_assert(kApplicationId == 1464029014 && kSchemaVersion == 1, "keep kCreateSchema in step");

// Raised while opening when the file's contents show it is not a store of ours; the file is then moved aside.
struct NotAStore {
  std::string reason;
};

bool IsContentError(int rc) {
  int primary = rc & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool IsLockError(int rc) {
  int primary = rc & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

class Connection {
 public:
  explicit Connection(sqlite3* db) : db_(db) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { sqlite3_close_v2(db_); }
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_;
};

class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }
  sqlite3_stmt** out() { return &stmt_; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Leaves a cached statement ready for its next use, whichever way the call ends.
class Use {
 public:
  explicit Use(const Statement& statement) : stmt_(statement.get()) {}
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  ~Use() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_;
};

// An empty string_view may carry a null pointer, which SQLite would bind as NULL rather than as "".
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  const char* data = text.data() != nullptr ? text.data() : "";
  return sqlite3_bind_text64(stmt, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const unsigned char* data = sqlite3_column_text(stmt, column);
  int bytes = sqlite3_column_bytes(stmt, column);
  if (data == nullptr || bytes <= 0) return {};
  return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(bytes));
}

// Everything that goes wrong with one connection is described in terms of its file.
class Db {
 public:
  Db(sqlite3* db, std::string label, std::chrono::milliseconds busyTimeout)
      : connection_(db), label_(std::move(label)), busyTimeout_(busyTimeout) {}

  sqlite3* get() const { return connection_.get(); }
  const std::string& label() const { return label_; }
  std::chrono::milliseconds busyTimeout() const { return busyTimeout_; }

  [[noreturn]] void Fail(std::string_view doing, int rc) const { Fail(doing, rc, sqlite3_errmsg(get())); }

  // `cause` is SQLite's message for `rc`, taken before anything else ran on the connection (a rollback after
  // a failed commit would replace it with its own).
  [[noreturn]] void Fail(std::string_view doing, int rc, const std::string& cause) const {
    if (IsLockError(rc)) {
      throw PrefsError("prefs: the save store " + label_ + " is in use by another process and stayed locked for " +
                       std::to_string(busyTimeout_.count()) + " ms (" + std::string(doing) + ")");
    }
    throw PrefsError("prefs: " + std::string(doing) + " " + label_ + " failed: " + cause);
  }

  // While opening, a file whose contents SQLite rejects is not a store; anything else is a real failure.
  [[noreturn]] void FailOpening(std::string_view doing, int rc) const {
    if (IsContentError(rc)) throw NotAStore{sqlite3_errmsg(get())};
    Fail(doing, rc);
  }

  void Prepare(Statement& statement, const char* sql, bool opening) const {
    int rc = sqlite3_prepare_v3(get(), sql, -1, SQLITE_PREPARE_PERSISTENT, statement.out(), nullptr);
    if (rc == SQLITE_OK) return;
    // A table of ours without the expected columns is a damaged store, not a reason to stop the game.
    if (opening && (rc & 0xFF) == SQLITE_ERROR) {
      throw NotAStore{"unexpected table layout: " + std::string(sqlite3_errmsg(get()))};
    }
    if (opening) FailOpening("opening", rc);
    Fail("preparing a statement for", rc);
  }

  void Exec(const char* sql, std::string_view doing) const {
    int rc = sqlite3_exec(get(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) FailOpening(doing, rc);
  }

  // The first column of the first row of a one-off query, as text.
  std::string QueryText(const char* sql, std::string_view doing) const {
    Statement statement;
    int rc = sqlite3_prepare_v2(get(), sql, -1, statement.out(), nullptr);
    if (rc != SQLITE_OK) FailOpening(doing, rc);
    rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) return ColumnText(statement.get(), 0);
    if (rc == SQLITE_DONE) return {};
    FailOpening(doing, rc);
  }

  std::int64_t QueryInt(const char* sql, std::string_view doing) const {
    Statement statement;
    int rc = sqlite3_prepare_v2(get(), sql, -1, statement.out(), nullptr);
    if (rc != SQLITE_OK) FailOpening(doing, rc);
    rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) return sqlite3_column_int64(statement.get(), 0);
    if (rc == SQLITE_DONE) return 0;
    FailOpening(doing, rc);
  }

 private:
  Connection connection_;
  std::string label_;
  std::chrono::milliseconds busyTimeout_;
};

enum class Contents { Empty, Store };

// Reads the header marks and the schema size in one snapshot, so that a store another process is creating
// at this moment is never mistaken for a foreign database.
Contents Inspect(const Db& db) {
  const std::int64_t applicationId = db.QueryInt("PRAGMA application_id", "reading");
  const std::int64_t version = db.QueryInt("PRAGMA user_version", "reading");
  const std::int64_t objects = db.QueryInt("SELECT count(*) FROM sqlite_schema", "reading");
  if (applicationId == kApplicationId) {
    if (version == kSchemaVersion) return Contents::Store;
    if (version > kSchemaVersion) {
      throw NotAStore{"written by a newer version of the game (layout " + std::to_string(version) + ")"};
    }
    throw NotAStore{"unknown store layout " + std::to_string(version)};
  }
  if (applicationId == 0 && version == 0 && objects == 0) return Contents::Empty;
  throw NotAStore{"another program's database"};
}

class InspectTransaction {
 public:
  InspectTransaction(const Db& db, const char* begin) : db_(db) { db_.Exec(begin, "opening"); }
  InspectTransaction(const InspectTransaction&) = delete;
  InspectTransaction& operator=(const InspectTransaction&) = delete;
  ~InspectTransaction() {
    if (open_) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit() {
    db_.Exec("COMMIT", "opening");
    open_ = false;
  }

 private:
  const Db& db_;
  bool open_ = true;
};

// Switching to WAL upgrades a read lock, which SQLite refuses at once rather than wait for (it could deadlock
// inside SQLite); a second process opening the same new store meets that refusal, so the wait is done here.
void UseWal(const Db& db) {
  const auto deadline = std::chrono::steady_clock::now() + db.busyTimeout();
  std::string mode;
  for (;;) {
    Statement statement;
    int rc = sqlite3_prepare_v2(db.get(), "PRAGMA journal_mode = WAL", -1, statement.out(), nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) {
      mode = ColumnText(statement.get(), 0);
      break;
    }
    if (!IsLockError(rc) || std::chrono::steady_clock::now() >= deadline) db.FailOpening("opening", rc);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (mode != "wal") {
    Log::Warning("prefs: " + db.label() + " cannot use a write-ahead log (journal mode is " + mode +
                 "); writes stay committed one by one but are slower");
  }
}

// Turns an empty database into a store. The writing transaction re-reads the marks: another process may
// have created the store since the first look.
void Initialise(const Db& db) {
  InspectTransaction transaction(db, "BEGIN IMMEDIATE");
  if (Inspect(db) == Contents::Empty) db.Exec(kCreateSchema, "creating");
  transaction.Commit();
}

// SQLite reports problems over several lines; the log line stays one line.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

void QuickCheck(const Db& db) {
  std::string verdict = db.QueryText("PRAGMA quick_check(1)", "checking");
  if (verdict != "ok") throw NotAStore{"integrity check failed: " + OneLine(verdict)};
}

// Runs before anything is written, so that a lookalike table is found out while its file is still untouched.
void CheckLayout(const Db& db) {
  Statement probe;
  db.Prepare(probe, "SELECT key, int_value, text_value FROM prefs", /*opening=*/true);
}

class SqlitePrefsStore final : public PrefsStore {
 public:
  SqlitePrefsStore(std::unique_ptr<Db> db, bool opening) : db_(std::move(db)) {
    db_->Prepare(get_, "SELECT int_value, text_value FROM prefs WHERE key = ?1", opening);
    db_->Prepare(setInt_,
                 "INSERT INTO prefs (key, int_value, text_value) VALUES (?1, ?2, NULL)"
                 " ON CONFLICT (key) DO UPDATE SET int_value = excluded.int_value, text_value = NULL",
                 opening);
    db_->Prepare(setText_,
                 "INSERT INTO prefs (key, int_value, text_value) VALUES (?1, NULL, ?2)"
                 " ON CONFLICT (key) DO UPDATE SET int_value = NULL, text_value = excluded.text_value",
                 opening);
    db_->Prepare(delete_, "DELETE FROM prefs WHERE key = ?1", opening);
    db_->Prepare(all_, "SELECT key, int_value, text_value FROM prefs ORDER BY key", opening);
  }

  bool HasKey(std::string_view key) override { return Get(key).has_value(); }

  std::optional<std::int32_t> GetInt(std::string_view key) override {
    std::optional<Value> value = Get(key);
    if (!value || !std::holds_alternative<std::int32_t>(*value)) return std::nullopt;
    return std::get<std::int32_t>(*value);
  }

  std::optional<std::string> GetString(std::string_view key) override {
    std::optional<Value> value = Get(key);
    if (!value || !std::holds_alternative<std::string>(*value)) return std::nullopt;
    return std::get<std::string>(std::move(*value));
  }

  std::optional<Value> Get(std::string_view key) override {
    Use use(get_);
    Bind(use, 1, key);
    int rc = sqlite3_step(use.get());
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) db_->Fail("reading", rc);
    return RowValue(use.get(), 0);
  }

  void SetInt(std::string_view key, std::int32_t value) override {
    {
      Use use(setInt_);
      Bind(use, 1, key);
      sqlite3_bind_int(use.get(), 2, value);
      Run(use, "writing");
    }
    Notify(key, Value{value});
  }

  void SetString(std::string_view key, std::string_view value) override {
    {
      Use use(setText_);
      Bind(use, 1, key);
      Bind(use, 2, value);
      Run(use, "writing");
    }
    Notify(key, Value{std::string(value)});
  }

  void DeleteKey(std::string_view key) override {
    {
      Use use(delete_);
      Bind(use, 1, key);
      Run(use, "deleting from");
    }
    if (sqlite3_changes(db_->get()) > 0) Notify(key, std::nullopt);
  }

  std::vector<Entry> All() override {
    Use use(all_);
    std::vector<Entry> entries;
    for (;;) {
      int rc = sqlite3_step(use.get());
      if (rc == SQLITE_DONE) return entries;
      if (rc != SQLITE_ROW) db_->Fail("reading", rc);
      entries.push_back(Entry{ColumnText(use.get(), 0), RowValue(use.get(), 1)});
    }
  }

  void SetWriteListener(WriteListener listener) override { listener_ = std::move(listener); }

  void BeginBatch() override {
    if (batchDepth_ == 0) {
      // IMMEDIATE takes the write lock now (waiting out another process), so the commit cannot meet a lock.
      int rc = sqlite3_exec(db_->get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) db_->Fail("starting a batch of writes on", rc);
      batchDropped_ = false;
      heldNotices_.clear();
    }
    ++batchDepth_;
  }

  void CommitBatch() override {
    if (batchDepth_ == 0) throw PrefsError("prefs: a batch of writes was committed that was never begun");
    if (--batchDepth_ > 0) return;
    if (batchDropped_) {
      EndTransaction("ROLLBACK");
      throw PrefsError("prefs: a batch of writes on " + db_->label() + " was dropped by a nested batch");
    }
    if (batchLost()) {
      EndTransaction("ROLLBACK");
      throw PrefsError("prefs: a batch of writes on " + db_->label() +
                       " was rolled back by SQLite after a failed write; nothing of it was stored");
    }
    int rc = sqlite3_exec(db_->get(), "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      const std::string cause = sqlite3_errmsg(db_->get());
      EndTransaction("ROLLBACK");
      db_->Fail("committing a batch of writes to", rc, cause);
    }
    std::vector<std::pair<std::string, std::optional<Value>>> notices = std::move(heldNotices_);
    heldNotices_.clear();
    for (const auto& [key, value] : notices) Notify(key, value);
  }

  void RollbackBatch() noexcept override {
    if (batchDepth_ == 0) return;
    if (--batchDepth_ > 0) {
      batchDropped_ = true;
      return;
    }
    EndTransaction("ROLLBACK");
  }

 private:
  // Whatever the outcome, the connection leaves the batch: SQLite may already have rolled it back itself.
  void EndTransaction(const char* sql) noexcept {
    if (!sqlite3_get_autocommit(db_->get())) sqlite3_exec(db_->get(), sql, nullptr, nullptr, nullptr);
    heldNotices_.clear();
    batchDropped_ = false;
  }

  void Bind(const Use& use, int index, std::string_view text) const {
    int rc = BindText(use.get(), index, text);
    if (rc != SQLITE_OK) db_->Fail("writing", rc);
  }

  // SQLite ends a transaction itself after some failures (a full disk, an I/O error): the batch is gone then,
  // and a later write of it must not be committed on its own.
  bool batchLost() const { return batchDepth_ > 0 && sqlite3_get_autocommit(db_->get()) != 0; }

  void Run(const Use& use, std::string_view doing) const {
    if (batchLost()) {
      throw PrefsError("prefs: " + std::string(doing) + " " + db_->label() +
                       " refused: its batch of writes was rolled back by SQLite after a failed write");
    }
    int rc = sqlite3_step(use.get());
    if (rc != SQLITE_DONE) db_->Fail(doing, rc);
  }

  // The int column, when set, wins; the table's CHECKs make the other column NULL and the int 32-bit.
  Value RowValue(sqlite3_stmt* stmt, int firstColumn) const {
    if (sqlite3_column_type(stmt, firstColumn) == SQLITE_NULL) return ColumnText(stmt, firstColumn + 1);
    std::int64_t wide = sqlite3_column_int64(stmt, firstColumn);
    if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max()) {
      throw PrefsError("prefs: " + db_->label() + " holds an int that does not fit 32 bits");
    }
    return static_cast<std::int32_t>(wide);
  }

  // Inside a batch nothing is committed yet, so the notice waits for the commit.
  void Notify(std::string_view key, const std::optional<Value>& value) {
    if (batchDepth_ > 0) {
      heldNotices_.emplace_back(std::string(key), value);
    } else if (listener_) {
      listener_(key, value);
    }
  }

  std::unique_ptr<Db> db_;
  Statement get_, setInt_, setText_, delete_, all_;
  WriteListener listener_;
  int batchDepth_ = 0;
  bool batchDropped_ = false;
  std::vector<std::pair<std::string, std::optional<Value>>> heldNotices_;
};

// One attempt at opening `file` as a store; NotAStore when its contents are someone else's or damaged.
std::unique_ptr<PrefsStore> OpenFile(const fs::path& file, const OpenOptions& options) {
  std::error_code ec;
  fs::file_status status = fs::status(file, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) throw NotAStore{"not a regular file"};

  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE,
                           nullptr);
  if (raw == nullptr) throw PrefsError("prefs: opening " + file.string() + " failed: out of memory");
  auto db = std::make_unique<Db>(raw, file.string(), options.busyTimeout);
  if (rc != SQLITE_OK) db->FailOpening("opening", rc);
  sqlite3_busy_timeout(raw, static_cast<int>(options.busyTimeout.count()));
  // Until the file is known to be ours, closing must not checkpoint a foreign WAL into it.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);

  Contents contents;
  {
    InspectTransaction look(*db, "BEGIN");
    contents = Inspect(*db);
    look.Commit();
  }
  if (contents == Contents::Empty) {
    UseWal(*db);
    Initialise(*db);
  } else {
    QuickCheck(*db);
    CheckLayout(*db);
    UseWal(*db);
  }
  db->Exec("PRAGMA synchronous = NORMAL", "opening");
  auto store = std::make_unique<SqlitePrefsStore>(std::move(db), /*opening=*/true);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return store;
}

}  // namespace

std::unique_ptr<PrefsStore> PrefsStore::Open(const fs::path& dataDir) { return Open(dataDir, OpenOptions{}); }

std::unique_ptr<PrefsStore> PrefsStore::Open(const fs::path& dataDir, const OpenOptions& options) {
  // Absolute, so that no folder name is ever read as an SQLite "file:" URI.
  std::error_code ec;
  fs::path dir = fs::absolute(dataDir, ec);
  if (ec) throw PrefsError("prefs: cannot use the data folder " + dataDir.string() + ": " + ec.message());
  fs::create_directories(dir, ec);
  if (ec) throw PrefsError("prefs: cannot create the data folder " + dir.string() + ": " + ec.message());
  const fs::path file = dir / kFileName;

  try {
    return OpenFile(file, options);
  } catch (const NotAStore& bad) {
    fs::path aside = MoveAside(file, std::chrono::system_clock::now());
    Log::Error("prefs: " + file.string() + " is not a valid save store (" + bad.reason + "); moved it aside to " +
               aside.string() + " and started a fresh store");
  }
  try {
    return OpenFile(file, options);
  } catch (const NotAStore& bad) {
    throw PrefsError("prefs: the fresh store " + file.string() + " is not usable: " + bad.reason);
  }
}

std::unique_ptr<PrefsStore> PrefsStore::OpenInMemory() {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE,
                           nullptr);
  if (raw == nullptr) throw PrefsError("prefs: opening an in-memory store failed: out of memory");
  auto db = std::make_unique<Db>(raw, "(in memory)", std::chrono::milliseconds(0));
  try {
    if (rc != SQLITE_OK) db->FailOpening("opening", rc);
    db->Exec(kCreateSchema, "creating");
    return std::make_unique<SqlitePrefsStore>(std::move(db), /*opening=*/false);
  } catch (const NotAStore& bad) {
    throw PrefsError("prefs: opening an in-memory store failed: " + bad.reason);
  }
}

}  // namespace wc::prefs
