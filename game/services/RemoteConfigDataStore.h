#pragma once
// Every value of the game that can be tuned from outside, each with its built-in default, brought up to
// date from the remote configuration service when the store starts. Readers take a record's Value at the
// moment of use; nothing waits for the fetch.
//
// Threads: the service works off the main thread; everything here runs on the main thread, the continuations
// of the service's tasks (registering defaults, fetching, applying) included. A continuation that arrives after
// the store has gone finds it gone and does nothing. OnFetched subscribers run from the queue captured at Start,
// after the values are in place.
#include <atomic>
#include <functional>
#include <memory>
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

 private:
  void _Delay();
  void OnDependenciesChecked(const sdk::Task<sdk::DependencyStatus>& task);
  void SetDefaults();
  void FetchValues();
  void VersionFetchComplete(const sdk::Task<>& fetchTask);
  void ApplyValues();
  void ApplyList(RemoteConfigDataSet<std::vector<int>>& record);
  // A continuation for the service's task that reaches this store only while it lives.
  template <class T>
  static std::function<void(sdk::Task<T>)> WhileAlive(RemoteConfigDataStore& store,
                                                      void (RemoteConfigDataStore::*step)(const sdk::Task<T>&));

  std::function<void(std::function<void()>)> _mainContext;
  std::shared_ptr<sdk::RemoteConfigService> service_;
  std::atomic<bool> _isAlreadyFetched{false};
  bool destroyed_ = false;
};

}  // namespace wc
