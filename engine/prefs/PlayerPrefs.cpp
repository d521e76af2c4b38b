/*
 * Forwards static calls to the store found in the current Context, looked up afresh on every call,
 * so no reference is kept here and even a read throws PrefsError when none is open.
 */
#include "engine/prefs/PrefsStore.h"

#include "engine/core/Context.h"

namespace wc::prefs {

PrefsStore& PlayerPrefs::Store() {
  PrefsStore* store = Context::FindInCurrent<PrefsStore>();
  if (store == nullptr) throw PrefsError("prefs: no save store is open");
  return *store;
}

bool PlayerPrefs::HasKey(std::string_view key) { return Store().HasKey(key); }

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
  return Store().GetInt(key).value_or(defaultValue);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  // A stored "" is returned as it is; a missing key or one holding an int gives the default.
  std::optional<std::string> stored = Store().GetString(key);
  return stored ? std::move(*stored) : std::string(defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) { Store().SetInt(key, value); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
void PlayerPrefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }

}  // namespace wc::prefs
