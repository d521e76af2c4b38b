/*
 * Calls from the code under test arrive through the base class at the protected overrides, which
 * append a text entry to the call log, and the ready questions then answer from public fields.
 * Events travel the other way, through the static Fire functions, which touch neither the log nor
 * the fields. The two directions are not linked: a logged ShowInterstitial raises no closed event,
 * so a test fires that itself.
 */
#pragma once
// An ad service for tests: records every call in order, answers the ready questions from fields the test
// sets, shows nothing, and raises events only when the test fires them (at once, on the calling thread).
#include <string>
#include <vector>

#include "sdk/ads/AdService.h"

namespace wc::sdk {

class ScriptedAdService final : public AdService {
 public:
  // Read afresh at each question and never changed by this header's code, so showing an ad does
  // not use readiness up. FireRewardedAvailabilityChanged(true) leaves rewardedAvailable false
  // unless the test sets it too.
  bool interstitialReady = false;
  bool rewardedAvailable = false;
  std::string advertiserId = "scripted-advertiser";
  std::string version = "scripted 1";

  // "Init(REWARDED_VIDEO,INTERSTITIAL,BANNER)", "Init()", "LoadInterstitial", "OnApplicationPause(true)" ...
  const std::vector<std::string>& Calls() const { return calls_; }
  int CountOf(const std::string& call) const;
  // Keeps the recorded Init keys, and also empties the vector seen through a reference taken
  // earlier from Calls().
  void ClearCalls() { calls_.clear(); }
  // Keys passed to Init, in order, for tests that check which key went where.
  const std::vector<std::string>& InitKeys() const { return keys_; }

  static void FireInterstitialReady() { Raise(&AdEvents::interstitialReady); }
  static void FireInterstitialLoadFailed(const AdError& e) { Raise(&AdEvents::interstitialLoadFailed, e); }
  static void FireInterstitialShowFailed(const AdError& e) { Raise(&AdEvents::interstitialShowFailed, e); }
  static void FireInterstitialClosed() { Raise(&AdEvents::interstitialClosed); }
  static void FireRewardedOpened() { Raise(&AdEvents::rewardedOpened); }
  static void FireRewardedClosed() { Raise(&AdEvents::rewardedClosed); }
  static void FireRewardedEnded() { Raise(&AdEvents::rewardedEnded); }
  static void FireRewardedRewarded(const AdPlacement& p) { Raise(&AdEvents::rewardedRewarded, p); }
  static void FireRewardedShowFailed(const AdError& e) { Raise(&AdEvents::rewardedShowFailed, e); }
  static void FireRewardedClicked(const AdPlacement& p) { Raise(&AdEvents::rewardedClicked, p); }
  static void FireRewardedAvailabilityChanged(bool available) { Raise(&AdEvents::rewardedAvailabilityChanged, available); }
  static void FireBannerLoaded() { Raise(&AdEvents::bannerLoaded); }
  static void FireBannerLoadFailed(const AdError& e) { Raise(&AdEvents::bannerLoadFailed, e); }
  static void FireBannerScreenPresented() { Raise(&AdEvents::bannerScreenPresented); }
  static void FireBannerScreenDismissed() { Raise(&AdEvents::bannerScreenDismissed); }

 protected:
  void DoInit(std::string_view appKey, const std::vector<AdFormat>& formats, bool withFormats) override;
  void DoValidateIntegration() override { calls_.push_back("ValidateIntegration"); }
  void DoSetClientSideCallbacks(bool enabled) override {
    // The std::string comes first because + cannot join a literal to a plain char pointer. An
    // enabled call logs "SetClientSideCallbacks(true)".
    calls_.push_back(std::string("SetClientSideCallbacks(") + (enabled ? "true" : "false") + ")");
  }
  std::string DoGetAdvertiserId() override {
    calls_.push_back("GetAdvertiserId");
    return advertiserId;
  }
  std::string DoPluginVersion() override {
    calls_.push_back("PluginVersion");
    return version;
  }
  void DoOnApplicationPause(bool paused) override {
    calls_.push_back(std::string("OnApplicationPause(") + (paused ? "true" : "false") + ")");
  }
  void DoLoadInterstitial() override { calls_.push_back("LoadInterstitial"); }
  // Asking is logged too, so code that polls adds an entry per question, which matters when
  // comparing the whole log.
  bool DoIsInterstitialReady() override {
    calls_.push_back("IsInterstitialReady");
    return interstitialReady;
  }
  void DoShowInterstitial() override { calls_.push_back("ShowInterstitial"); }
  bool DoIsRewardedVideoAvailable() override {
    calls_.push_back("IsRewardedVideoAvailable");
    return rewardedAvailable;
  }
  void DoShowRewardedVideo() override { calls_.push_back("ShowRewardedVideo"); }
  void DoLoadBanner(BannerSize size, BannerPosition position) override;
  void DoDisplayBanner() override { calls_.push_back("DisplayBanner"); }

 private:
  // Neither vector has a lock, so calls and reads must not overlap on different threads.
  std::vector<std::string> calls_;
  std::vector<std::string> keys_;
};

}  // namespace wc::sdk
