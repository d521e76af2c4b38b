/*
 * Turns a start point into a coin flight. Both public entries check the canvas, work out a scatter
 * centre and a starting position, and pass them to PlayFrom, which creates the coins first and
 * then gives each its own tween sequence. The canvas mode decides the coordinate space: an overlay
 * canvas is treated as screen pixels throughout, while other canvases scatter in local coordinates
 * and fly to the target in world ones. Completion callbacks drive the rest, hiding coins,
 * notifying subscribers and finally destroying the flight's objects.
 */
#include "game/flow/CoinAnimator.h"

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene_io/SceneFiles.h"
#include "engine/tween/Moves.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiSystem.h"

namespace wc {

namespace {
// A camera set on the UI system wins over the engine's main camera. The result can be null, so the
// caller has to check it.
const ScreenProjector* MainCamera() {
  if (const ScreenProjector* camera = Context::Current().Get<ui::UiSystem>().MainCamera()) return camera;
  return Camera::main();
}
}  // namespace

void CoinAnimator::Start() {
  if (ui::Canvas* canvas = _canvas.Get()) _canvasRtr = Ref<ui::RectTransform>(canvas->rectTransform());
}

// With no canvas, or no main camera for an overlay canvas, the result is {0, 0}.
Vector2 CoinAnimator::WorldToScreenPos(Vector3 worldPos) {
  ui::Canvas* canvas = _canvas.Get();
  if (!canvas) return {};
  if (canvas->IsOverlay()) {
    const ScreenProjector* camera = MainCamera();
    if (!camera) {
      Log::Error("CoinAnimator on '" + gameObject().name + "': no main camera to place the coins with");
      return {};
    }
    const Vector3 screen = camera->WorldToScreenPoint(worldPos);
    return {screen.x, screen.y};
  }
  const ScreenProjector* camera = canvas->camera();
  const Vector2 screen = ui::RectTransformUtility::WorldToScreenPoint(camera, worldPos);
  Vector2 local;
  if (ui::RectTransform* rect = _canvasRtr.Get()) {
    ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screen, camera, local);
  }
  return local;
}

void CoinAnimator::PlayAnimation(Transform& startTf) {
  ui::Canvas* canvas = _canvas.Get();
  if (!canvas) {
    Log::Error("CoinAnimator on '" + gameObject().name + "' has no canvas");
    return;
  }
  // Repeats the lookup from Start, so a flight requested before Start has run still gets its
  // conversion rectangle.
  if (!_canvasRtr) _canvasRtr = Ref<ui::RectTransform>(canvas->rectTransform());
  const Vector2 screen = WorldToScreenPos(startTf.position());
  const Vector3 p{screen.x, screen.y, 0};
  // On a non-overlay canvas the two arguments are in different spaces: `p` is canvas-local for the
  // scatter, while the start stays the world position that SetPosition expects.
  PlayFrom(p, canvas->IsOverlay() ? p : startTf.position());
}

void CoinAnimator::PlayAnimationFromScreen(Vector2 screenPoint) {
  ui::Canvas* canvas = _canvas.Get();
  if (!canvas || !canvas->IsOverlay()) {
    Log::Error("CoinAnimator on '" + gameObject().name + "' needs an overlay canvas to fly coins from a screen point");
    return;
  }
  const Vector3 p{screenPoint.x, screenPoint.y, 0};
  PlayFrom(p, p);
}

// Dereferences the canvas unchecked, so callers must have verified it, as both entries do.
void CoinAnimator::PlayFrom(Vector3 p, Vector3 start) {
  ui::Canvas* canvas = _canvas.Get();
  const bool overlay = canvas->IsOverlay();
  // Without a target the coins scatter and then gather at `p` again, so the flight still completes
  // and its events still fire.
  const Vector3 target = Target ? Target->transform().position() : p;
  if (!Target) Log::Error("CoinAnimator on '" + gameObject().name + "' has no target");

  int count = CoinCount;
  if (count > MAX_COINS) {
    Log::Warning("CoinAnimator on '" + gameObject().name + "': CoinCount " + std::to_string(count) +
                 " is more than " + std::to_string(MAX_COINS));
    count = MAX_COINS;
  }
  // A count of zero or less starts nothing, so neither arrival event is emitted for it.
  if (count <= 0) return;

  // Shared by the completion callbacks, which run long after this function has returned; the list
  // lives until the last callback holding it is gone.
  auto coins = std::make_shared<std::vector<Ref<GameObject>>>();
  for (int i = 0; i < count; ++i) {
    GameObject* coin = Instantiate(CoinImage, &canvas->transform());
    if (!coin) {
      // The template is missing or broken (the error is logged): no half-built flight starts.
      for (auto& made : *coins) {
        if (GameObject* o = made.Get()) Destroy(*o);
      }
      return;
    }
    // Lay the fresh coin out once first, so the placement below counts as a move rather than being
    // replaced by the template's anchored position at the next layout.
    if (auto* rect = coin->GetComponent<ui::RectTransform>()) rect->LayoutChain();
    coin->transform().SetRotation(Quaternion::identity());
    coin->transform().SetPosition(start);
    coin->transform().SetLocalRotation(Quaternion::identity());
    coins->emplace_back(coin);
  }

  for (int i = 0; i < count; ++i) {
    GameObject* coin = (*coins)[static_cast<std::size_t>(i)].Get();
    if (!coin) continue;
    const float x = Random::Range(-SCATTER, SCATTER);
    const float y = Random::Range(-SCATTER, SCATTER);
    const Vector3 scatter = p + Vector3{x, y, 0};

    tween::Sequence s = tween::DOTween::Sequence();
    s.Append(overlay ? tween::DOMove(coin->transform(), scatter, firstDuration)
                     : tween::DOLocalMove(coin->transform(), scatter, firstDuration));
    s.SetEase(tween::Ease::OutQuad);
    // Delays grow with the index, so with a non-negative coinDelay the highest index lands last
    // and can close the flight.
    const bool last = i == count - 1;
    Ref<CoinAnimator> self(*this);
    tween::Tween flight = tween::DOMove(coin->transform(), target, coinDuration);
    // With the default 0.05 the four coins wait 0, 0.05, 0.1 and 0.15 seconds after scattering.
    flight.SetEase(tween::Ease::Linear).SetDelay(coinDelay * static_cast<float>(i));
    s.Append(flight);
    // The flight is the sequence's last piece, so the sequence ends when the coin arrives.
    s.OnComplete([self, coins, i, last] {
      if (GameObject* arrived = (*coins)[static_cast<std::size_t>(i)].Get()) arrived->SetActive(false);
      CoinAnimator* animator = self.Get();
      // Emitted before the end-of-flight event, so a listener to both has counted the last coin by
      // the time the flight is reported over.
      if (animator) animator->_oneAnimEndSbj.OnNext();
      if (!last) return;
      if (animator) animator->_animEndSbj.OnNext();
      for (auto& c : *coins) {
        if (GameObject* o = c.Get()) Destroy(*o);
      }
    });
  }
}

}  // namespace wc
