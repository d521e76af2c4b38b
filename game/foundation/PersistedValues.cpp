#include "game/foundation/PersistedValues.h"

#include "engine/prefs/PrefsStore.h"

namespace wc {

using prefs::PlayerPrefs;

int ClearedLevel::Value() { return PlayerPrefs::GetInt(key, defaultValue); }
void ClearedLevel::SetValue(int value) { PlayerPrefs::SetInt(key, value); }

int TotalCoin::Value() { return PlayerPrefs::GetInt(KEY, defaultValue); }
void TotalCoin::SetValue(int value) { PlayerPrefs::SetInt(KEY, value); }

bool ResultState::Value() { return valueFromInt(PlayerPrefs::GetInt(key, intFromValue(defaultValue))); }
void ResultState::SetValue(bool isSuccess) { PlayerPrefs::SetInt(key, intFromValue(isSuccess)); }

template <class Self, bool Default>
bool StoredFlag<Self, Default>::Value() {
  return isActive(PlayerPrefs::GetInt(Self::KEY, ActiveStateNum(Default)));
}

template <class Self, bool Default>
void StoredFlag<Self, Default>::SetValue(bool value) {
  PlayerPrefs::SetInt(Self::KEY, ActiveStateNum(value));
}

template class StoredFlag<SoundActive, true>;
template class StoredFlag<VibrationActive, true>;
template class StoredFlag<InstagramFollowButtonTapped, false>;

int InterstitialShowTimes::Value() { return PlayerPrefs::GetInt(KEY, defaultValue); }
void InterstitialShowTimes::SetValue(int value) { PlayerPrefs::SetInt(KEY, value); }

int CountFromNotification::Value() { return PlayerPrefs::GetInt(KEY, defaultValue); }
void CountFromNotification::SetValue(int value) { PlayerPrefs::SetInt(KEY, value); }

}  // namespace wc
