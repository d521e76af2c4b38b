/*
 * Reads and writes single values in PlayerPrefs. Counts pass through CountInRange in both
 * directions, other integers go through unchanged, and flags are converted to and from 1 and 0.
 * The template bodies live here, so the list at the end decides which keys other files can link
 * against.
 */
#include "game/foundation/PersistedValues.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"

namespace wc {

using prefs::PlayerPrefs;

namespace {

// A count out of [0, max] is taken as the nearest end, and the log says so.
int CountInRange(const char* key, int value, int max, const char* what) {
  // -3 becomes 0, and the largest int becomes one less, leaving room for count + 1.
  const int clamped = std::clamp(value, 0, max);
  if (clamped != value) {
    Log::Warning(std::string(key) + ": " + what + " " + std::to_string(value) + " is out of range; using " +
                 std::to_string(clamped));
  }
  return clamped;
}

}  // namespace

template <StoreKey Key>
int PersistedCount<Key>::Value() {
  // The corrected value is returned but not written back, so an out-of-range save warns on every
  // read until a new count is stored.
  return CountInRange(storeKey, PlayerPrefs::GetInt(storeKey, defaultValue), MAX_VALUE, "the saved value");
}

template <StoreKey Key>
void PersistedCount<Key>::SetValue(int value) {
  PlayerPrefs::SetInt(storeKey, CountInRange(storeKey, value, MAX_VALUE, "the value to save"));
}

template <StoreKey Key, class T, T Default>
T PersistedValue<Key, T, Default>::Value() {
  if constexpr (std::is_same_v<T, bool>) {
    // A key that was never saved reads as Default, since the fallback goes through the same 1 or 0
    // encoding.
    return PlayerPrefs::GetInt(storeKey, Default ? 1 : 0) == 1;
  } else {
    return PlayerPrefs::GetInt(storeKey, Default);
  }
}

template <StoreKey Key, class T, T Default>
void PersistedValue<Key, T, Default>::SetValue(T value) {
  if constexpr (std::is_same_v<T, bool>) {
    PlayerPrefs::SetInt(storeKey, value ? 1 : 0);
  } else {
    PlayerPrefs::SetInt(storeKey, value);
  }
}

// Every key the game keeps (a key missing here fails at link time).
template class PersistedCount<"ClearedLevel">;
// Type and default are part of the class, so each line must match the base class in the header
// exactly; changing a default there means changing it here too.
template class PersistedValue<"TotalCoin", int, 0>;
template class PersistedValue<"ResultState", bool, false>;
template class PersistedValue<"SoundActive", bool, true>;
template class PersistedValue<"VibrationActive", bool, true>;
template class PersistedValue<"InstagramFollowButtonTapped", bool, false>;
template class PersistedCount<"InterstitialShowTimes">;
template class PersistedValue<"CountFromNotification", int, 0>;
template class PersistedValue<"PresentCoinTotal", int, 0>;
template class PersistedValue<"PresentPaidLevel", int, 0>;

}  // namespace wc
