#pragma once
// Everything the game remembers between scenes and runs, one accessor class per key. Nothing is cached:
// every read asks the save store and every write goes to it at once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace wc {

// A key of the save store as a template argument.
template <std::size_t N>
struct StoreKey {
  // Implicit, so that a string literal names the key.
  constexpr StoreKey(const char (&text)[N]) { std::copy_n(text, N, name); }
  char name[N];
};

// One value in the save store under `Key`. Integers are stored as they are; a flag as 1 (true) or 0 (false),
// and anything but 1 reads as false.
template <StoreKey Key, class T, T Default>
class PersistedValue {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, bool>);

 public:
  static constexpr const char* storeKey = Key.name;
  static constexpr T defaultValue = Default;
  static T Value();
  static void SetValue(T value);
};

class ClearedLevel : public PersistedValue<"ClearedLevel", int, 0> {
 public:
  static constexpr const char* key = storeKey;
};

class TotalCoin : public PersistedValue<"TotalCoin", int, 0> {
 public:
  static constexpr const char* KEY = storeKey;
};

class ResultState : public PersistedValue<"ResultState", bool, false> {
 public:
  static constexpr const char* key = storeKey;
  static bool valueFromInt(int zeroOrOne) { return zeroOrOne == 1; }
  static int intFromValue(bool isSuccess) { return isSuccess ? 1 : 0; }
};

// The setting-like flags share their encoding: 1 is on, anything else off.
template <StoreKey Key, bool Default>
class StoredFlag : public PersistedValue<Key, bool, Default> {
 public:
  static constexpr const char* KEY = Key.name;
  static constexpr int TRUE_NUM = 1;
  static constexpr int FALSE_NUM = 0;
  static bool isActive(int number) { return number == TRUE_NUM; }
  static int ActiveStateNum(bool isActive) { return isActive ? TRUE_NUM : FALSE_NUM; }
};

class SoundActive : public StoredFlag<"SoundActive", true> {};

class VibrationActive : public StoredFlag<"VibrationActive", true> {};

class InstagramFollowButtonTapped : public StoredFlag<"InstagramFollowButtonTapped", false> {};

class InterstitialShowTimes : public PersistedValue<"InterstitialShowTimes", int, 0> {
 public:
  static constexpr const char* KEY = storeKey;
};

class CountFromNotification : public PersistedValue<"CountFromNotification", int, 0> {
 public:
  static constexpr const char* KEY = storeKey;
};

}  // namespace wc
