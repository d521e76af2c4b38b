/*
 * Stores objects by type and hands out a Token for each one stored, which withdraws it on release.
 * Storing a type again destroys the earlier object. Scope sets the one global pointer through
 * which Current finds a context.
 */
#include "engine/core/Context.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace wc {

namespace {
// The one pointer every lookup without an engine reference goes through; Scope keeps it.
Context* g_current = nullptr;
}  // namespace

Context::Context() = default;

Context::~Context() {
  // Entries go in the reverse order they came, so a subsystem made from another outlives none of its users.
  std::vector<Entry*> order;
  order.reserve(entries_.size());
  for (auto& [type, entry] : entries_) order.push_back(&entry);
  // Serials grow with each Store, so a replaced type counts from its latest one.
  std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->order > b->order; });
  for (Entry* e : order) {
    Changed();
    Destroy(*e);
  }
  entries_.clear();
}

Context::Token& Context::Token::operator=(Token&& other) noexcept {
  if (this != &other) {
    Release();
    // Emptying the other token leaves a single token to withdraw the entry.
    context_ = std::exchange(other.context_, nullptr);
    type_ = other.type_;
    serial_ = other.serial_;
  }
  return *this;
}

void Context::Token::Release() {
  // The pointer is cleared before the call, so a repeated Release does nothing.
  if (Context* c = std::exchange(context_, nullptr)) c->Withdraw(type_, serial_);
}

Context::Token Context::Store(std::type_index type, void* object, void (*destroy)(void*),
                              std::shared_ptr<void> shared) {
  std::unique_lock lock(mutex_);
  const std::uint64_t serial = nextSerial_++;
  // The same serial serves as the destruction order and as the token's proof that the entry is
  // still its own.
  Entry fresh{object, destroy, std::move(shared), serial, serial};
  auto it = entries_.find(type);
  if (it == entries_.end()) {
    entries_.emplace(type, std::move(fresh));
    Changed();
  } else {
    Entry old = std::exchange(it->second, std::move(fresh));
    Changed();
    // The old object is destroyed after the lock is dropped, when the new one is already in place.
    lock.unlock();
    Destroy(old);
  }
  return Token(this, type, serial);
}

void Context::Withdraw(std::type_index type, std::uint64_t serial) {
  std::unique_lock lock(mutex_);
  auto it = entries_.find(type);
  // A later entry of the same type replaced this one; its own token withdraws it.
  if (it == entries_.end() || it->second.serial != serial) return;
  Entry old = std::move(it->second);
  entries_.erase(it);
  Changed();
  lock.unlock();
  Destroy(old);
}

void Context::WithdrawAny(std::type_index type) {
  std::unique_lock lock(mutex_);
  auto it = entries_.find(type);
  if (it == entries_.end()) return;
  Entry old = std::move(it->second);
  entries_.erase(it);
  Changed();
  lock.unlock();
  Destroy(old);
}

void Context::Destroy(Entry& entry) {
  // An entry without a destroy function is let go only through its shared pointer.
  if (entry.destroy && entry.object) entry.destroy(entry.object);
  entry.object = nullptr;
  entry.shared.reset();
}

void Context::Missing(std::string_view type) {
  throw std::logic_error("context: no " + std::string(type) + " was provided");
}

Context& Context::Current() {
  if (!g_current) throw std::logic_error("context: no context is bound (open a Context::Scope first)");
  return *g_current;
}

Context* Context::FindCurrent() { return g_current; }

// Scopes nest: each restores the pointer it found, so they must close in reverse order of opening.
// The pointer is one for all threads.
Context::Scope::Scope(Context& context) : previous_(g_current) { g_current = &context; }

Context::Scope::~Scope() { g_current = previous_; }

}  // namespace wc
