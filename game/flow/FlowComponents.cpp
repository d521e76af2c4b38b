/*
 * Ties the names used in scene files to the component classes of the level loop, and does the same
 * for the click handler a button can name.
 */
#include "game/flow/FlowComponents.h"

#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/UiCalls.h"
#include "game/flow/CoinAnimator.h"
#include "game/flow/CoinPaymentEffect.h"
#include "game/flow/CoveredPayment.h"
#include "game/flow/Customer.h"
#include "game/flow/CustomerEntrance.h"
#include "game/flow/CustomerRequestUIManager.h"
#include "game/flow/LoadSceneScript.h"
#include "game/flow/PresentPartAnimator.h"
#include "game/flow/PresentProgress.h"
#include "game/flow/SceneObjectPoly.h"
#include "game/flow/SceneTransition.h"
#include "game/flow/StopPoint.h"
#include "game/flow/TitleCustomerSetter.h"
#include "game/flow/TitlePresentProgress.h"
#include "game/flow/TotalCoinObserver.h"
#include "game/flow/TotalCoinText.h"
#include "game/flow/TransitionCurtain.h"

namespace wc {

// The strings are the link to scene data: renaming a class in C++ is harmless while its string
// stays, but changing a string breaks the scenes that use it. The current context must already
// hold the UiCalls service, since the click handler is registered there at the end.
void RegisterFlowComponents(ComponentRegistry& registry) {
  registry.Register<SceneObjectPoly>("SceneObjectPoly");
  registry.Register<SceneTransition>("SceneTransition");
  registry.Register<TransitionCurtain>("TransitionCurtain");
  // Has no fields to load, yet needs an entry so that a scene file can place it on an object.
  registry.Register<CoveredPayment>("CoveredPayment");
  registry.Register<LoadSceneScript>("LoadSceneScript");
  registry.Register<TitleCustomerSetter>("TitleCustomerSetter");
  registry.Register<Customer>("Customer");
  registry.Register<CustomerEntrance>("CustomerEntrance");
  registry.Register<StopPoint>("StopPoint");
  registry.Register<CustomerRequestUIManager>("CustomerRequestUIManager");
  registry.Register<TotalCoinObserver>("TotalCoinObserver");
  registry.Register<TotalCoinText>("TotalCoinText");
  // No include above is named after this class; its declaration comes in through one of the
  // others.
  registry.Register<CoinTextWriter>("CoinTextWriter");
  registry.Register<CoinAnimator>("CoinAnimator");
  registry.Register<CoinPaymentEffect>("CoinPaymentEffect");
  registry.Register<PresentProgress>("PresentProgress");
  registry.Register<PresentPartAnimator>("PresentPartAnimator");
  registry.Register<TitlePresentProgress>("TitlePresentProgress");

  // Click targets scene files may name.
  Context::Current().Get<ui::UiCalls>().Register("GoToGameScene", &CustomerRequestUIManager::GoToGameScene);
}

}  // namespace wc
