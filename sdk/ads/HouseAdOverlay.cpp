/*
 * Builds a house ad in code as a tree of UI objects and runs it until it leaves the screen. Show
 * assembles the tree asleep, gives up with an error if the creative cannot be loaded, and
 * otherwise wakes it and starts the clip. From then on Update advances the clock and Refresh
 * brings the close button and countdown in line with it. The ad ends through Close, which raises
 * the closed hook, or Dismiss, which raises nothing; OnDestroy gives back the clip's texture.
 */
#include "sdk/ads/HouseAdOverlay.h"

#include <cmath>

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTextureRegistry.h"
#include "engine/video/VideoPlayer.h"

namespace wc::sdk {
namespace {

using ui::RectTransform;

// Where the two anchors differ, size is added to the span between them, so {0, 0} to {1, 1} with
// size zero fills the parent; where they coincide it is the plain size.
struct Place {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 position{0, 0};
  Vector2 size{100, 100};
};

GameObject* MakeRect(Engine& engine, Transform& parent, const char* name, const Place& p) {
  GameObject* o = engine.CreateGameObject(name, &parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->SetAnchorMin(p.anchorMin);
  rt->SetAnchorMax(p.anchorMax);
  rt->SetAnchoredPosition(p.position);
  rt->SetSizeDelta(p.size);
  return o;
}

ui::Image* AddImage(GameObject& o, Color color, bool catchesPointer) {
  auto* image = o.AddComponent<ui::Image>();
  image->color = color;
  image->raycastTarget = catchesPointer;
  return image;
}

ui::Text* AddText(Engine& engine, Transform& parent, const char* name, const Place& p, std::string text,
                  float size, bool bold, ui::TextAnchor alignment = ui::TextAnchor::MiddleCenter) {
  GameObject* o = MakeRect(engine, parent, name, p);
  auto* t = o->AddComponent<ui::Text>();
  t->SetText(std::move(text));
  t->font = bold ? "DejaVuSans-Bold" : "DejaVuSans";
  t->fontSize = size;
  t->alignment = alignment;
  t->color = Color::white();
  t->outlineWidth = bold ? 3 : 0;
  // Text never catches the pointer, so a press on a button's label reaches the button.
  t->raycastTarget = false;
  return t;
}

ui::Button* AddButton(Engine& engine, Transform& parent, const char* name, const Place& p, Color color,
                      const std::string& label, float labelSize, Ref<ui::Text>* labelOut = nullptr) {
  GameObject* o = MakeRect(engine, parent, name, p);
  AddImage(*o, color, true);
  auto* button = o->AddComponent<ui::Button>();
  ui::Text* text = AddText(engine, o->transform(), "Label", {{0, 0}, {1, 1}, {0, 0}, {0, 0}}, label, labelSize, true);
  // The close button asks for its label because Refresh rewrites it; Install keeps fixed text and
  // passes nothing.
  if (labelOut) *labelOut = Ref<ui::Text>(text);
  return button;
}

const Color kBackdrop{0.04f, 0.05f, 0.09f, 0.94f};
const Color kInstall{0.18f, 0.72f, 0.38f, 1};
const Color kClose{0.25f, 0.25f, 0.3f, 0.9f};

}  // namespace

// The error string must be empty on entry: it doubles as the success flag, so text left from an
// earlier call would make a good ad be removed and null returned.
HouseAdOverlay* HouseAdOverlay::Show(Kind kind, const PromotedGame& game, bool useVideo, float closeDelaySeconds,
                                     Hooks hooks, std::string& error) {
  if (!Context::HasInCurrent<Engine>()) {
    error = "no engine is running to show the ad on";
    return nullptr;
  }
  Engine& engine = Context::Current().Get<Engine>();
  GameObject* root = nullptr;
  HouseAdOverlay* overlay = nullptr;
  {
    Engine::BuildScope scope(engine);
    root = engine.CreateGameObject(kind == Kind::Banner ? "HouseAdBanner" : "HouseAd");
    engine.MoveToPersistentScene(*root);
    auto* canvas = root->AddComponent<ui::Canvas>();
    canvas->renderMode = ui::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = kind == Kind::Banner ? kBannerSortingOrder : kFullScreenSortingOrder;
    auto* scaler = root->AddComponent<ui::CanvasScaler>();
    scaler->uiScaleMode = ui::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {kReferenceWidth, kReferenceHeight};
    scaler->matchWidthOrHeight = 0.5f;
    overlay = root->AddComponent<HouseAdOverlay>();
    overlay->kind_ = kind;
    overlay->hooks_ = std::move(hooks);
    // Only an interstitial waits, and a negative delay counts as 0. A rewarded ad can be closed
    // from the start, in which case closed is raised without ended.
    overlay->closeDelay_ = kind == Kind::Interstitial ? std::max(0.0f, closeDelaySeconds) : 0.0f;
    Transform& top = root->transform();

    if (kind == Kind::Banner) {
      // Every graphic lets the pointer through: the banner never takes a touch meant for the play area.
      GameObject* strip = MakeRect(engine, top, "Strip", {{0, 0}, {1, 0}, {0, kBannerHeight / 2}, {0, kBannerHeight}});
      AddImage(*strip, {0.08f, 0.09f, 0.14f, 0.92f}, false);
      if (!game.icon.empty()) {
        GameObject* icon = MakeRect(engine, strip->transform(), "Icon", {{0, 0.5f}, {0, 0.5f}, {85, 0}, {120, 120}});
        AddImage(*icon, Color::white(), false)->SetTexturePath(game.icon);
      }
      // Taken about its centre, position 60 with size -360 leaves 240 units free on the left,
      // where the icon spans 25 to 145, and 120 on the right.
      AddText(engine, strip->transform(), "Name", {{0, 0.5f}, {1, 0.5f}, {60, 22}, {-360, 60}}, game.name, 46, true,
              ui::TextAnchor::MiddleLeft);
      AddText(engine, strip->transform(), "Tagline", {{0, 0.5f}, {1, 0.5f}, {60, -34}, {-360, 44}},
              game.tagline.empty() ? std::string("Play now") : game.tagline, 30, false, ui::TextAnchor::MiddleLeft);
      AddText(engine, strip->transform(), "AdBadge", {{1, 0.5f}, {1, 0.5f}, {-80, 0}, {120, 60}}, "Ad", 34, true);
    } else {
      // The backdrop catches every pointer, so nothing below the ad hears a touch.
      GameObject* backdrop = MakeRect(engine, top, "Backdrop", {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
      AddImage(*backdrop, kBackdrop, true);
      Transform& panel = backdrop->transform();
      AddText(engine, panel, "AdBadge", {{0, 1}, {0, 1}, {90, -80}, {140, 70}}, "Ad", 40, true);

      GameObject* creative = nullptr;
      if (useVideo) {
        creative = MakeRect(engine, panel, "Creative", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 260}, {1000, 562.5f}});
        auto* player = creative->AddComponent<VideoPlayer>();
        player->playOnAwake = false;
        player->SetClip(game.video);
        // An interstitial's clip repeats until closed; a rewarded one plays once, so reaching its
        // end can earn the reward.
        player->SetLoop(kind == Kind::Interstitial);
        if (!player->isPrepared()) {
          error = "the clip " + game.video + " cannot be played";
        } else {
          auto* raw = creative->AddComponent<ui::RawImage>();
          raw->raycastTarget = true;
          int w = player->width(), h = player->height();
          // Made only after the clip proves playable, so an unplayable one leaves no texture to
          // give back. The buffer starts as zeros, four bytes per pixel; the cast comes first so
          // the product is not computed in int.
          overlay->videoTexture_ = Context::Current().Get<ui::UiTextureRegistry>().Create(
              "house-ad-video", w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 0));
          raw->SetTexture(ui::UiTextureRef{ui::UiTextureSource::Registry, overlay->videoTexture_});
          player->SetTargetTexture(overlay->videoTexture_);
          overlay->video_ = Ref<VideoPlayer>(player);
          // Listeners hold a Ref instead of the raw pointer, so one that fires after the overlay
          // is gone gets null and does nothing.
          player->loopPointReached.AddListener([self = Ref<HouseAdOverlay>(overlay)](VideoPlayer&) {
            if (HouseAdOverlay* o = self.Get()) o->OnVideoEnd();
          });
        }
      } else {
        creative = MakeRect(engine, panel, "Creative", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 230}, {820, 1230}});
        ui::Image* picture = AddImage(*creative, Color::white(), true);
        if (!picture->SetTexturePath(game.picture)) error = "the picture " + game.picture + " cannot be shown";
      }
      if (error.empty()) {
        // Pressing the creative is pressing install, as on a phone.
        auto* press = creative->AddComponent<ui::Button>();
        press->onClick.AddListener([self = Ref<HouseAdOverlay>(overlay)] {
          if (HouseAdOverlay* o = self.Get(); o && o->hooks_.clicked) o->hooks_.clicked();
        });
        // Puts the name just under the creative. The clip's lower edge is at 260 - 281.25 = -21.25
        // and the name's top at -80 + 50 = -30; for the picture these are -385 and -400.
        float infoTop = useVideo ? -80.0f : -450.0f;
        AddText(engine, panel, "Name", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, infoTop}, {1000, 100}}, game.name, 72, true);
        if (!game.tagline.empty()) {
          AddText(engine, panel, "Tagline", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, infoTop - 90}, {1000, 70}}, game.tagline,
                  40, false);
        }
        AddText(engine, panel, "Store", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, infoTop - 160}, {1000, 60}}, game.store, 26,
                false);
        ui::Button* install = AddButton(engine, panel, kInstallButtonName,
                                        {{0.5f, 0}, {0.5f, 0}, {0, 190}, {640, 150}}, kInstall, "Install", 60);
        install->onClick.AddListener([self = Ref<HouseAdOverlay>(overlay)] {
          if (HouseAdOverlay* o = self.Get(); o && o->hooks_.clicked) o->hooks_.clicked();
        });
        if (kind == Kind::Rewarded) {
          overlay->countdown_ = Ref<ui::Text>(AddText(engine, panel, "Countdown",
                                                      {{0.5f, 1}, {0.5f, 1}, {0, -90}, {700, 80}}, "", 44, true));
        }
        ui::Button* close = AddButton(engine, panel, kCloseButtonName, {{1, 1}, {1, 1}, {-95, -95}, {130, 130}},
                                      kClose, "X", 60, &overlay->closeLabel_);
        close->onClick.AddListener([self = Ref<HouseAdOverlay>(overlay)] {
          if (HouseAdOverlay* o = self.Get()) o->Close();
        });
        overlay->closeButton_ = Ref<ui::Button>(close);
      }
    }
  }
  if (!error.empty()) {
    // Never woken, so nothing of it has been seen: remove it whole.
    overlay->hooks_ = {};
    engine.Destroy(*root);
    return nullptr;
  }
  engine.WakeHierarchy(*root);
  if (VideoPlayer* player = overlay->video_.Get()) player->Play();
  // Run at once, so the close button does not show its initial "X" during a delay before the first
  // Update.
  overlay->Refresh();
  return overlay;
}

bool HouseAdOverlay::closeEnabled() const { return kind_ != Kind::Banner && !closed_ && elapsed_ >= closeDelay_; }

// Means the rest of the clip for a rewarded ad, and the rest of the close delay for the other
// kinds.
float HouseAdOverlay::secondsLeft() const {
  if (kind_ == Kind::Rewarded) {
    VideoPlayer* player = video_.Get();
    if (!player || finished_) return 0;
    return static_cast<float>(std::max(0.0, player->length() - player->time()));
  }
  return std::max(0.0f, closeDelay_ - elapsed_);
}

void HouseAdOverlay::Close() {
  if (!closeEnabled()) return;
  // Marked closed and stripped of its hooks before the hook runs, so a second press, or a hook
  // that calls back into this overlay, cannot raise closed again. The copy is needed because
  // hooks_ has been emptied by then.
  closed_ = true;
  auto closedHook = hooks_.closed;
  hooks_ = {};
  Destroy(gameObject());
  if (closedHook) closedHook();
}

// Ignores the close delay and works for banners too, which Close refuses.
void HouseAdOverlay::Dismiss() {
  closed_ = true;
  hooks_ = {};
  Destroy(gameObject());
}

void HouseAdOverlay::SetPaused(bool paused) {
  paused_ = paused;
  if (VideoPlayer* player = video_.Get()) {
    // Acts only on a clip that is playing or paused, so resuming leaves one in any other state
    // alone.
    if (paused && player->isPlaying()) player->Pause();
    if (!paused && player->isPaused()) player->Play();
  }
}

void HouseAdOverlay::Update() {
  // Time spent paused is not added to elapsed_, so it does not count toward the close delay.
  if (closed_ || paused_) return;
  elapsed_ += Time::deltaTime();
  Refresh();
}

void HouseAdOverlay::Refresh() {
  if (ui::Button* close = closeButton_.Get()) close->SetInteractable(closeEnabled());
  // Rounded up so that 0 is not shown while waiting: with a delay of 3, an elapsed 0.9 shows 3,
  // 2.5 shows 1, and at 3 the label turns to X.
  if (ui::Text* label = closeLabel_.Get()) {
    // The close button counts down to the moment it starts working.
    label->SetText(closeEnabled() ? "X" : std::to_string(static_cast<int>(std::ceil(secondsLeft()))));
  }
  if (ui::Text* countdown = countdown_.Get()) {
    countdown->SetText(finished_ ? std::string("Reward earned!")
                                 : "Reward in " + std::to_string(static_cast<int>(std::ceil(secondsLeft()))) + " s");
  }
}

void HouseAdOverlay::OnVideoEnd() {
  // A looping interstitial gets here at each repeat and is ignored. Setting finished_ before the
  // hook keeps the reward to one per ad, and nothing is earned once the ad is closed.
  if (kind_ != Kind::Rewarded || finished_ || closed_) return;
  finished_ = true;
  Refresh();
  if (hooks_.ended) hooks_.ended();
}

void HouseAdOverlay::OnDestroy() {
  if (videoTexture_) {
    // The player lets go of the texture before the registry removes it, or it could still be
    // drawing into an id that no longer exists. An id of 0 means there is none.
    if (VideoPlayer* player = video_.Get()) player->SetTargetTexture(0);
    Context::Current().Get<ui::UiTextureRegistry>().Remove(videoTexture_);
    videoTexture_ = 0;
  }
}

}  // namespace wc::sdk
