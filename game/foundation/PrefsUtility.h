#pragma once
// Whole lists and dictionaries stored under one key of the save store, as text: the Base64 of the .NET
// BinaryFormatter (MS-NRBF) form of the collection, so that text written by the .NET build of the game reads
// here and the other way round.
//
// C++ shapes (engine/codec/Shapes.h): a List<T> is std::vector<T>; a Dictionary<K,V> is
// wc::codec::OrderedDict<K,V>, which keeps the order pairs were added in, because that order is part of the
// stored bytes. T, K, V: std::int32_t, std::int64_t, float, double, bool, std::string; for text entries that may
// be null use wc::codec::NullableText (std::optional<std::string>), e.g. std::vector<NullableText> for List<string>.
//
// Errors: stored text that is not Base64, not a record stream or a graph of another shape throws
// wc::codec::CodecError from LoadList/LoadDict/Deserialize (the default is not used then); a key that holds a
// number instead of text throws it too.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/codec/Base64.h"
#include "engine/codec/Shapes.h"

namespace wc {

class PrefsUtility {
 public:
  template <codec::Element T>
  static void SaveList(std::string_view key, const std::vector<T>& value) {
    StoreText(key, Serialize(value));
  }

  // Logs "SaveDict: " followed by the dictionary's keys, e.g. SaveDict: ["coins","level"], then stores it.
  template <codec::KeyElement K, codec::Element V>
  static void SaveDict(std::string_view key, const codec::OrderedDict<K, V>& value) {
    LogSaveDict(KeysText(value));
    StoreText(key, Serialize(value));
  }

  // The stored list when `key` exists (nothing when the stored graph is empty), otherwise `defaultValue`.
  template <codec::Element T>
  static std::optional<std::vector<T>> LoadList(std::string_view key, std::vector<T> defaultValue) {
    const std::optional<std::string> stored = StoredText(key);
    if (!stored) return defaultValue;
    return Decode(key, [&] { return Deserialize<std::vector<T>>(*stored); });
  }

  template <codec::KeyElement K, codec::Element V>
  static std::optional<codec::OrderedDict<K, V>> LoadDict(std::string_view key, codec::OrderedDict<K, V> defaultValue) {
    const std::optional<std::string> stored = StoredText(key);
    if (!stored) return defaultValue;
    return Decode(key, [&] { return Deserialize<codec::OrderedDict<K, V>>(*stored); });
  }

  template <class C>
  static std::string Serialize(const C& obj) {
    return codec::Base64Encode(Encode(obj));
  }

  // Nothing for a stream that holds an empty graph.
  template <class C>
  static std::optional<C> Deserialize(std::string_view str) {
    const std::vector<std::uint8_t> bytes = codec::Base64Decode(str);
    return Decoded(bytes, static_cast<C*>(nullptr));
  }

 private:
  template <codec::Element T>
  static std::vector<std::uint8_t> Encode(const std::vector<T>& list) {
    return codec::EncodeList(list);
  }
  template <codec::KeyElement K, codec::Element V>
  static std::vector<std::uint8_t> Encode(const codec::OrderedDict<K, V>& dict) {
    return codec::EncodeDict(dict);
  }
  template <codec::Element T>
  static std::optional<std::vector<T>> Decoded(const std::vector<std::uint8_t>& bytes, std::vector<T>*) {
    return codec::DecodeList<T>(bytes);
  }
  template <codec::KeyElement K, codec::Element V>
  static std::optional<codec::OrderedDict<K, V>> Decoded(const std::vector<std::uint8_t>& bytes,
                                                         codec::OrderedDict<K, V>*) {
    return codec::DecodeDict<K, V>(bytes);
  }

  template <codec::KeyElement K, codec::Element V>
  static std::string KeysText(const codec::OrderedDict<K, V>& dict) {
    std::vector<std::string> keys;
    keys.reserve(dict.size());
    for (const auto& pair : dict) keys.push_back(KeyText(pair.first));
    return JoinKeys(keys);
  }
  static std::string KeyText(const std::string& key);
  static std::string KeyText(std::int32_t key);
  static std::string KeyText(std::int64_t key);
  static std::string KeyText(float key);
  static std::string KeyText(double key);
  static std::string KeyText(bool key);
  static std::string JoinKeys(const std::vector<std::string>& keys);

  template <class F>
  static auto Decode(std::string_view key, F&& decode) -> decltype(decode()) {
    try {
      return decode();
    } catch (const codec::CodecError& e) {
      LogLoadFailure(key, e);
      throw;
    }
  }

  static void StoreText(std::string_view key, const std::string& text);
  // The text under `key`, nothing when the key does not exist; throws CodecError when it holds a number.
  static std::optional<std::string> StoredText(std::string_view key);
  static void LogSaveDict(const std::string& keysText);
  static void LogLoadFailure(std::string_view key, const codec::CodecError& error);
};

}  // namespace wc
