#include "game/foundation/PersistedValues.h"

#include "engine/prefs/PrefsStore.h"

namespace wc {

using prefs::PlayerPrefs;

template <StoreKey Key, class T, T Default>
T PersistedValue<Key, T, Default>::Value() {
  if constexpr (std::is_same_v<T, bool>) {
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
template class PersistedValue<"ClearedLevel", int, 0>;
template class PersistedValue<"TotalCoin", int, 0>;
template class PersistedValue<"ResultState", bool, false>;
template class PersistedValue<"SoundActive", bool, true>;
template class PersistedValue<"VibrationActive", bool, true>;
template class PersistedValue<"InstagramFollowButtonTapped", bool, false>;
template class PersistedValue<"InterstitialShowTimes", int, 0>;
template class PersistedValue<"CountFromNotification", int, 0>;

}  // namespace wc
