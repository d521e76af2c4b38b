#pragma once
// An asynchronous result of a service, in the shape the game expects: it ends completed, faulted or
// canceled. The service does its work on its own work queue; continuations attached to the task run on the
// main thread, through the main-thread queue, never inside the call that ends the task.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/MainThread.h"

namespace wc::sdk {

enum class TaskStatus { Running, RanToCompletion, Faulted, Canceled };

// Thrown when the result of a task that did not complete is read, and by service calls that cannot start.
class TaskError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {
template <class T>
struct ResultSlot {
  std::optional<T> value;
};
template <>
struct ResultSlot<void> {};
}  // namespace detail

template <class T>
class TaskCompletionSource;

template <class T = void>
class Task {
 public:
  TaskStatus Status() const {
    std::lock_guard lock(state_->mutex);
    return state_->status;
  }
  // True in every final state, as the game's task type has it: completed, faulted or canceled.
  bool IsCompleted() const { return Status() != TaskStatus::Running; }
  bool IsCompletedSuccessfully() const { return Status() == TaskStatus::RanToCompletion; }
  bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
  bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
  std::string Error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
  }

  // The result; throws TaskError unless the task completed.
  T Result() const
    requires(!std::is_void_v<T>)
  {
    std::lock_guard lock(state_->mutex);
    switch (state_->status) {
      case TaskStatus::RanToCompletion: return *state_->slot.value;
      case TaskStatus::Faulted: throw TaskError(state_->error.empty() ? "the task failed" : state_->error);
      case TaskStatus::Canceled: throw TaskError("the task was canceled");
      default: throw TaskError("the task has not finished");
    }
  }

  // Runs `continuation` on the main thread once the task has ended (from the next drain of the main-thread
  // queue if it already has). A continuation that uses an object checks there that the object is still alive.
  void ContinueWith(std::function<void(Task<T>)> continuation) const {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->status == TaskStatus::Running) {
        state_->continuations.push_back(std::move(continuation));
        return;
      }
    }
    Task self = *this;
    MainThread::Post([self, c = std::move(continuation)] { c(self); });
  }

 private:
  friend class TaskCompletionSource<T>;
  struct State {
    mutable std::mutex mutex;
    TaskStatus status = TaskStatus::Running;
    detail::ResultSlot<T> slot;
    std::string error;
    std::vector<std::function<void(Task<T>)>> continuations;
  };
  explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

template <class T = void>
class TaskCompletionSource {
 public:
  TaskCompletionSource() : state_(std::make_shared<typename Task<T>::State>()) {}
  Task<T> GetTask() const { return Task<T>(state_); }

  // Each returns false when the task had already ended; the first outcome stays.
  template <class U = T>
    requires(!std::is_void_v<T> && std::is_convertible_v<U, T>)
  bool SetResult(U&& value) {
    return Finish(TaskStatus::RanToCompletion, {}, [&](auto& slot) { slot.value.emplace(std::forward<U>(value)); });
  }
  bool SetResult()
    requires std::is_void_v<T>
  {
    return Finish(TaskStatus::RanToCompletion, {}, [](auto&) {});
  }
  bool SetException(std::string message) { return Finish(TaskStatus::Faulted, std::move(message), [](auto&) {}); }
  bool SetCanceled() { return Finish(TaskStatus::Canceled, {}, [](auto&) {}); }

 private:
  template <class Fill>
  bool Finish(TaskStatus status, std::string error, Fill fill) {
    std::vector<std::function<void(Task<T>)>> continuations;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->status != TaskStatus::Running) return false;
      fill(state_->slot);
      state_->status = status;
      state_->error = std::move(error);
      continuations.swap(state_->continuations);
    }
    Task<T> task(state_);
    for (auto& c : continuations) MainThread::Post([task, c = std::move(c)] { c(task); });
    return true;
  }
  std::shared_ptr<typename Task<T>::State> state_;
};

}  // namespace wc::sdk
