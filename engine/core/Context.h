#pragma once
// The context a program runs in: the engine subsystems and the services, one entry per type.
//
// The app builds one, each test world or test program builds its own; code reaches an entry with one typed
// lookup, `Get<T>()` (an entry that must be there) or `Find<T>()` (one that may be missing). An entry is owned
// (`Emplace`, or `Provide` of a unique_ptr / shared_ptr) or borrowed (`Provide(T&)`); each call returns a
// token that withdraws the entry when it goes, so a borrowed object never outlives its registration.
//
// Engine subsystems that need nothing but themselves (the UI system, the audio mixer, the tween manager...)
// declare `using CreatedOnFirstUse = void;` and are made by the context the first time they are asked for, so
// a program only builds what it uses. A service interface with a stand-in for when none is set up (haptics
// that feel nothing, a link opener that only logs) names the stand-in: `using CreatedOnFirstUse = NoHaptics;`.
//
// Code that sets and clears a service in pairs (a fixture's set-up and tear-down, the app's service host)
// uses `Install` / `Remove`: the context keeps such an entry until it is replaced or removed.
//
// Code that holds no engine reference reaches the running context through `Context::Current()`, bound by a
// `Context::Scope` for as long as an app, a test program or a tool runs. Scopes nest; the innermost wins.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace wc {

class Context {
 public:
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // Withdraws its entry when destroyed (or on Release); moving passes the duty on.
  class Token {
   public:
    Token() = default;
    Token(Token&& other) noexcept { *this = std::move(other); }
    Token& operator=(Token&& other) noexcept;
    ~Token() { Release(); }
    void Release();
    explicit operator bool() const { return context_ != nullptr; }

   private:
    friend class Context;
    Token(Context* context, std::type_index type, std::uint64_t serial)
        : context_(context), type_(type), serial_(serial) {}
    Context* context_ = nullptr;
    std::type_index type_ = typeid(void);
    std::uint64_t serial_ = 0;
  };

  // The entry of type T; an entry that is missing is a fault of the program's set-up and throws a
  // std::logic_error naming the type.
  template <class T>
  T& Get() {
    // The frame loop asks for the same few entries thousands of times a second: the last answer per type and
    // thread stands while this context's entries stay as they were (no lock, no hashing of the type's name).
    struct Memo {
      std::uint64_t generation = 0;
      T* object = nullptr;
    };
    thread_local Memo memo;
    if (memo.generation == generation_.load(std::memory_order_acquire)) return *memo.object;
    // Workers look entries up too; a subsystem is made once even when two threads ask for it first.
    std::lock_guard lock(mutex_);
    if (T* found = FindLocked<T>()) {
      memo = {generation_.load(std::memory_order_relaxed), found};
      return *found;
    }
    if constexpr (requires { typename T::CreatedOnFirstUse; }) {
      using Made = std::conditional_t<std::is_void_v<typename T::CreatedOnFirstUse>, T,
                                      typename T::CreatedOnFirstUse>;
      T* made = new Made();
      // Made on first use, it stays as long as the context does: nobody holds a token to withdraw it.
      Token kept = Store(typeid(T), made, [](void* p) { delete static_cast<T*>(p); }, {});
      kept.context_ = nullptr;
      return *made;
    } else {
      Missing(NameOf<T>());
    }
  }
  template <class T>
  T* Find() const {
    std::lock_guard lock(mutex_);
    return FindLocked<T>();
  }
  template <class T>
  T* FindLocked() const {
    auto it = entries_.find(typeid(T));
    return it == entries_.end() ? nullptr : static_cast<T*>(it->second.object);
  }
  template <class T>
  bool Has() const { return Find<T>() != nullptr; }

  // Owned entries. A second entry of the same type replaces the first (and is what Get returns).
  template <class T, class... Args>
  [[nodiscard]] Token Emplace(Args&&... args) {
    return Provide(std::make_unique<T>(std::forward<Args>(args)...));
  }
  template <class T>
  [[nodiscard]] Token Provide(std::unique_ptr<T> object) {
    T* raw = object.release();
    return Store(typeid(T), raw, [](void* p) { delete static_cast<T*>(p); }, {});
  }
  template <class T>
  [[nodiscard]] Token Provide(std::shared_ptr<T> object) {
    T* raw = object.get();
    return Store(typeid(T), raw, nullptr, std::shared_ptr<void>(std::move(object)));
  }
  // A borrowed entry: the caller keeps it alive until the token goes.
  template <class T>
  [[nodiscard]] Token Provide(T& object) {
    return Store(typeid(T), &object, nullptr, {});
  }
  // The shared entry of type T, for services handed out as shared_ptr; null when it was not provided shared.
  template <class T>
  std::shared_ptr<T> FindShared() const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(typeid(T));
    if (it == entries_.end() || !it->second.shared) return nullptr;
    return std::shared_ptr<T>(it->second.shared, static_cast<T*>(it->second.object));
  }

  // Entries the context keeps itself: `object` (borrowed, or shared) becomes the entry of type T until it is
  // replaced or removed; a null object removes it.
  template <class T>
  void Install(T* borrowed) {
    if (!borrowed) return Remove<T>();
    Token kept = Store(typeid(T), borrowed, nullptr, {});
    kept.context_ = nullptr;
  }
  template <class T>
  void Install(std::shared_ptr<T> shared) {
    if (!shared) return Remove<T>();
    T* raw = shared.get();
    Token kept = Store(typeid(T), raw, nullptr, std::shared_ptr<void>(std::move(shared)));
    kept.context_ = nullptr;
  }
  // Withdraws the entry of type T, whoever provided it (its token then has nothing left to withdraw).
  template <class T>
  void Remove() { WithdrawAny(typeid(T)); }

  // The context bound by the innermost open Scope; throws std::logic_error when none is open.
  static Context& Current();
  static Context* FindCurrent();
  // The entry of type T in the bound context; null when there is none or no context is bound (for code that
  // may run after a program's context is gone: destructors, teardown).
  template <class T>
  static T* FindInCurrent() {
    Context* current = FindCurrent();
    return current ? current->Find<T>() : nullptr;
  }
  template <class T>
  static bool HasInCurrent() { return FindInCurrent<T>() != nullptr; }
  class Scope {
   public:
    explicit Scope(Context& context);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Context* previous_;
  };

 private:
  struct Entry {
    void* object = nullptr;
    void (*destroy)(void*) = nullptr;
    std::shared_ptr<void> shared;
    std::uint64_t serial = 0;
    std::uint64_t order = 0;
  };
  Token Store(std::type_index type, void* object, void (*destroy)(void*), std::shared_ptr<void> shared);
  void Withdraw(std::type_index type, std::uint64_t serial);
  void WithdrawAny(std::type_index type);
  static void Destroy(Entry& entry);
  [[noreturn]] static void Missing(std::string_view type);
  template <class T>
  static std::string_view NameOf() {
    std::string_view f = __PRETTY_FUNCTION__;
    auto start = f.find("T = ");
    if (start == std::string_view::npos) return f;
    start += 4;
    return f.substr(start, f.find_first_of(";]", start) - start);
  }

  // Recursive: a subsystem's constructor may look up another one while it is being made.
  mutable std::recursive_mutex mutex_;
  std::unordered_map<std::type_index, Entry> entries_;
  std::uint64_t nextSerial_ = 1;
  // Changes whenever an entry comes or goes. Drawn from one count for every context, so a context made where
  // an earlier one was never shows a generation that a memo of the earlier one holds.
  void Changed() { generation_.store(++generations_, std::memory_order_release); }
  static inline std::atomic<std::uint64_t> generations_{0};
  std::atomic<std::uint64_t> generation_{++generations_};
};

}  // namespace wc
