/*
 * Turns dictionary keys into log text and moves finished text in and out of the save store for the
 * class templates. Saving encodes the collection first and then hands the text to StoreText;
 * loading calls StoredText and decodes only what comes back. Wrong-kind values found here and
 * decoding errors caught in the templates both go through LogLoadFailure before the exception
 * travels on.
 */
#include "game/foundation/PrefsUtility.h"

#include "engine/codec/NrbfText.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"

namespace wc {

// Text keys are quoted and numbers are left bare, so the text "1" and the number 1 look different
// in the log.
std::string PrefsUtility::KeyText(const std::string& key) { return codec::nrbf::Quoted(key); }
std::string PrefsUtility::KeyText(std::int32_t key) { return std::to_string(key); }
std::string PrefsUtility::KeyText(std::int64_t key) { return std::to_string(key); }
std::string PrefsUtility::KeyText(float key) { return codec::nrbf::FormatFloat(key); }
std::string PrefsUtility::KeyText(double key) { return codec::nrbf::FormatDouble(key); }
std::string PrefsUtility::KeyText(bool key) { return key ? "true" : "false"; }

std::string PrefsUtility::JoinKeys(const std::vector<std::string>& keys) {
  std::string text = "[";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) text += ",";
    text += keys[i];
  }
  return text + "]";
}

void PrefsUtility::StoreText(std::string_view key, const std::string& text) { prefs::PlayerPrefs::SetString(key, text); }

std::optional<std::string> PrefsUtility::StoredText(std::string_view key) {
  if (!prefs::PlayerPrefs::HasKey(key)) return std::nullopt;
  std::optional<std::string> text = prefs::PlayerPrefs::Store().GetString(key);
  // The key is known to exist here, so an empty result means its value is not text.
  if (!text) {
    const codec::CodecError error(codec::CodecErrorKind::WrongShape, "the key holds a number, not stored text");
    LogLoadFailure(key, error);
    throw error;
  }
  return text;
}

void PrefsUtility::LogSaveDict(const std::string& keysText) { Log::Debug("SaveDict: " + keysText); }

void PrefsUtility::LogLoadFailure(std::string_view key, const codec::CodecError& error) {
  Log::Error("PrefsUtility: the text under \"" + std::string(key) + "\" cannot be read: " + error.what());
}

}  // namespace wc
