#pragma once
// The persistent key-value store: 32-bit ints and texts under text keys, one SQLite file in WAL mode.
// Every write is committed before it returns, except inside a batch (PrefsBatch), whose writes are committed
// together when it ends. Main thread only.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace wc::prefs {

using Value = std::variant<std::int32_t, std::string>;

struct Entry {
  std::string key;
  Value value;
};

struct OpenOptions {
  // How long a write (or the open itself) waits for another process holding the file before giving up.
  std::chrono::milliseconds busyTimeout{2000};
};

class PrefsStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite3";

  // Opens (or creates) <dataDir>/prefs.sqlite3. A file that is not a valid store is moved aside under a
  // timestamped name with an error line, and a fresh store starts in its place. Throws PrefsError only when
  // no store can be opened at all (for example the folder is locked by another process past the timeout).
  static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& dataDir);
  static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& dataDir, const OpenOptions& options);
  // A store that lives in memory only (tests, tools).
  static std::unique_ptr<PrefsStore> OpenInMemory();

  virtual ~PrefsStore() = default;

  virtual bool HasKey(std::string_view key) = 0;
  // The stored int, or nothing when the key is missing or holds text.
  virtual std::optional<std::int32_t> GetInt(std::string_view key) = 0;
  // The stored text, or nothing when the key is missing or holds an int.
  virtual std::optional<std::string> GetString(std::string_view key) = 0;
  virtual std::optional<Value> Get(std::string_view key) = 0;
  // Writes throw PrefsError (naming the file) when they cannot be committed, for example when another
  // process keeps the file locked past the busy timeout; nothing is reported as stored that is not.
  virtual void SetInt(std::string_view key, std::int32_t value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual std::vector<Entry> All() = 0;

  // Writes between BeginBatch and CommitBatch are stored together or not at all: a crash in between loses
  // every one of them, so values that must agree (a level and its coins) never disagree on disk. Reads in
  // between see the batch's writes. Nested batches join the outermost one. Use PrefsBatch rather than these.
  virtual void BeginBatch() = 0;
  // Commits when the outermost batch ends; throws PrefsError (and keeps nothing) when it cannot.
  virtual void CommitBatch() = 0;
  // Drops the outermost batch's writes; an inner rollback drops them for the outermost batch too.
  virtual void RollbackBatch() noexcept = 0;

  // Called after every committed write (key, new value or nothing for a delete); the trace uses it.
  // Deleting a key that does not exist writes nothing and does not call it. A batch's writes are heard,
  // in order, once it is committed.
  using WriteListener = std::function<void(std::string_view key, const std::optional<Value>& value)>;
  virtual void SetWriteListener(WriteListener listener) = 0;
};

class PrefsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A batch for one scope: Commit() stores its writes together; leaving the scope without Commit() (an
// exception, an early return) drops them.
class PrefsBatch {
 public:
  explicit PrefsBatch(PrefsStore& store) : store_(&store) { store_->BeginBatch(); }
  ~PrefsBatch() {
    if (store_) store_->RollbackBatch();
  }
  PrefsBatch(const PrefsBatch&) = delete;
  PrefsBatch& operator=(const PrefsBatch&) = delete;
  void Commit() {
    PrefsStore* store = store_;
    store_ = nullptr;
    store->CommitBatch();
  }

 private:
  PrefsStore* store_;
};

// The store the game's persisted values use: the one the application opened, or a test's.
class PlayerPrefs {
 public:
  static PrefsStore& Store();  // throws PrefsError when no store is set

  static bool HasKey(std::string_view key);
  static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static void SetInt(std::string_view key, std::int32_t value);
  static void SetString(std::string_view key, std::string_view value);
  static void DeleteKey(std::string_view key);
};

}  // namespace wc::prefs
