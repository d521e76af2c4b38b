/*
 * Keeps one adapter alive across scene loads and finds the ad manager on the object its scene
 * field points at, caching it after the first successful request.
 */
#include "game/ads/InterfaceAdapter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "game/foundation/SingletonBehaviour.h"

namespace wc {

void InterfaceAdapter::Awake() {
  if (!ClaimSingleton(Singleton, *this)) return;
  DontDestroyOnLoad(gameObject());
}

void InterfaceAdapter::Start() {
  if (Singleton.Get() != this) return;
  Log::Debug("ad: " + AdManagerText(AdManager()));
}

IAdManager* InterfaceAdapter::AdManager() {
  // A failed search leaves the cache null, so the next call searches again.
  if (IAdManager* live = _iAM.Get()) return live;
  Component* carrier = _adManager.Get();
  _iAM = Ref<IAdManager>(carrier ? carrier->gameObject().GetComponent<IAdManager>() : nullptr);
  return _iAM.Get();
}

}  // namespace wc
