#pragma once
// Every value of the game that can be tuned from outside, each with its built-in default, brought up to
// date from the remote configuration service when the store starts. Readers take a record's Value at the
// moment of use; nothing waits for the fetch.
//
// Threads: Start and the delayed _Delay run on the main thread; the continuations of the service's tasks
// (registering defaults, fetching, applying) run on the service's worker thread. OnFetched subscribers run
// on the main thread, through the queue captured at Start.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene_io/FieldTable.h"
#include "game/foundation/SingletonBehaviour.h"
#include "game/services/RemoteConfigDataSet.h"
#include "sdk/remote_config/RemoteConfigService.h"

namespace wc {

class RemoteConfigDataStore : public SingletonBehaviour<RemoteConfigDataStore> {
 public:
  RemoteConfigDataSet<int> InterstitialFirstShow{"InterstitialFirstShow", 3};
  RemoteConfigDataSet<float> InterstitialInterval{"InterstitialInterval", 30.0f};
  RemoteConfigDataSet<bool> IsB{"IsB", false};
  RemoteConfigDataSet<std::vector<int>> ConversionPlayTimes{"ConversionPlayTimes", {5, 10, 15, 20, 30}};
  RemoteConfigDataSet<std::vector<int>> ConversionInstTimes{"ConversionInstTimes", {5, 10, 15, 20, 30}};
  RemoteConfigDataSet<std::vector<int>> PushTextNumberList{"PushTextNumberList", {1, 2, 3, 4, 5, 6, 7}};
  // Neither registered nor applied: always the built-in value.
  RemoteConfigDataSet<int> PushTimeDecreasing{"PushTimeDecreasing", 6};

  // Raised on the main thread after each successful fetch has been applied. Main thread only.
  Event<> OnFetched;

  // True once a fetch has succeeded and its values are in place; never reset.
  bool IsAlreadyFetched() const { return _isAlreadyFetched.load(std::memory_order_acquire); }

  static void Fields(FieldTable<RemoteConfigDataStore>&) {}

  void Start() override;
  void OnDestroy() override;
  ~RemoteConfigDataStore() override;

 private:
  void _Delay();
  void OnDependenciesChecked(const sdk::Task<sdk::DependencyStatus>& task);
  void SetDefaults();
  void FetchValues();
  void VersionFetchComplete(const sdk::Task<>& fetchTask);
  void ApplyValues();
  void ApplyList(RemoteConfigDataSet<std::vector<int>>& record);
  // Runs `work` on the worker unless the store has been destroyed meanwhile; the destructor waits for a
  // continuation under way, so none outlives the store.
  void Guarded(const std::function<void()>& work);

  std::function<void(std::function<void()>)> _mainContext;
  std::shared_ptr<sdk::RemoteConfigService> service_;
  std::atomic<bool> _isAlreadyFetched{false};

  struct Lifeline {
    std::mutex mutex;
    bool alive = true;
  };
  std::shared_ptr<Lifeline> lifeline_ = std::make_shared<Lifeline>();
};

}  // namespace wc
