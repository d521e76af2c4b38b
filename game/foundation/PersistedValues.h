#pragma once
// Everything the game remembers between scenes and runs, one accessor class per key. Nothing is cached:
// every read asks the save store and every write goes to it at once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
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

// A count of things done (levels, interstitials). One rule for a count out of range (a damaged save, or the
// end of the counter): it reads, and is written, as the nearest of 0 and MAX_VALUE, with a warning. So every
// scene agrees on the count, and the count after it (count + 1) always fits an int.
template <StoreKey Key>
class PersistedCount {
 public:
  static constexpr const char* storeKey = Key.name;
  static constexpr int defaultValue = 0;
  static constexpr int MAX_VALUE = std::numeric_limits<int>::max() - 1;
  static int Value();
  static void SetValue(int value);
  // A count brought into range by that rule.
  static int Clamp(std::int64_t count) {
    return static_cast<int>(std::clamp<std::int64_t>(count, 0, MAX_VALUE));
  }
};

// Levels finished so far.
class ClearedLevel : public PersistedCount<"ClearedLevel"> {
 public:
  static constexpr const char* key = storeKey;
  // The count of levels before 1-based `level` (the index of its customer and fish), by the same rule.
  static int BeforeLevel(int level) { return Clamp(static_cast<std::int64_t>(level) - 1); }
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

// Interstitials dismissed so far.
class InterstitialShowTimes : public PersistedCount<"InterstitialShowTimes"> {
 public:
  static constexpr const char* KEY = storeKey;
};

class CountFromNotification : public PersistedValue<"CountFromNotification", int, 0> {
 public:
  static constexpr const char* KEY = storeKey;
};

// Coins paid by presents so far, stored in the same commit as the balance they raised, so that the balance
// always adds up: TotalCoin = 100 x ClearedLevel (+100 once the follow reward was paid) + PresentCoinTotal.
class PresentCoinTotal : public PersistedValue<"PresentCoinTotal", int, 0> {
 public:
  static constexpr const char* KEY = storeKey;
};

// The 1-based level whose present was paid last (0: none yet), stored with the payment: a level played
// again after the game was stopped in its result scene does not pay its present twice.
class PresentPaidLevel : public PersistedValue<"PresentPaidLevel", int, 0> {
 public:
  static constexpr const char* KEY = storeKey;
};

}  // namespace wc
