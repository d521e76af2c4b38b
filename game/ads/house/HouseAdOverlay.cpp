/*
 * Builds and runs an in-game ad on a canvas of its own: a banner strip, or a full-screen picture
 * or clip with a game card and a close button. Show assembles the tree asleep, then either removes
 * it with an error or wakes it, starts the clip and lays it out. Update then drives layout, clock
 * and labels, while presses and the end of a rewarded clip reach the caller through hooks_. Close
 * reports to the caller and may linger until a pending scene load is over; Dismiss ends the ad
 * silently.
 */
#include "game/ads/house/HouseAdOverlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTextureRegistry.h"
#include "engine/video/VideoPlayer.h"

namespace wc {
namespace {

using ui::RectTransform;

// Anchors are fractions of the parent, and size is added to the span between them. Anchors 0 and 1
// with size 0 fill the parent; with a width of -360 in a parent 1000 wide, the rectangle is 640
// wide.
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

// Expects an object from MakeRect, since the RectTransform is used without a test.
void MoveRect(GameObject& o, Vector2 centre, Vector2 size) {
  auto* rt = o.GetComponent<RectTransform>();
  rt->SetAnchoredPosition(centre);
  rt->SetSizeDelta(size);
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
  // Text lets the pointer through, so a press on a label reaches the button beneath it.
  t->raycastTarget = false;
  return t;
}

ui::Button* AddButton(Engine& engine, Transform& parent, const char* name, const Place& p, Color color,
                      const std::string& label, float labelSize, Ref<ui::Text>* labelOut = nullptr) {
  GameObject* o = MakeRect(engine, parent, name, p);
  AddImage(*o, color, true);
  auto* button = o->AddComponent<ui::Button>();
  ui::Text* text = AddText(engine, o->transform(), "Label", {{0, 0}, {1, 1}, {0, 0}, {0, 0}}, label, labelSize, true);
  if (labelOut) *labelOut = Ref<ui::Text>(text);
  return button;
}

// The largest rectangle of `aspect` (width over height) inside `room`.
Vector2 Fit(float aspect, Vector2 room) {
  // With no usable aspect or room, the room itself comes back with negative sides raised to 0.
  // This also keeps zero out of the divisions below.
  if (aspect <= 0 || room.x <= 0 || room.y <= 0) return {std::max(0.0f, room.x), std::max(0.0f, room.y)};
  // A room wider than the aspect is limited by its height, any other by its width. For aspect 2, a
  // room of 1000 x 400 gives 800 x 400, and one of 600 x 400 gives 600 x 300.
  return room.x / room.y > aspect ? Vector2{room.y * aspect, room.y} : Vector2{room.x, room.x / aspect};
}

// Opaque: the scene under a full-screen ad must not show through it.
const Color kBackdrop{0.04f, 0.05f, 0.09f, 1};
const Color kInstall{0.18f, 0.72f, 0.38f, 1};
const Color kClose{0.25f, 0.25f, 0.3f, 0.9f};

// The game's card: name, tagline and the install button, in canvas units.
constexpr float kCardWidth = 900;
constexpr float kCardHeight = 470;
constexpr float kMargin = 40;

}  // namespace

// Returns null with `error` filled on failure. The caller must pass `error` in empty, because its
// content after the build decides whether the overlay is kept.
HouseAdOverlay* HouseAdOverlay::Show(const sdk::AdScreen::Ad& ad, sdk::AdScreen::Hooks hooks, std::string& error) {
  if (!Context::HasInCurrent<Engine>()) {
    error = "no engine is running to show the ad on";
    return nullptr;
  }
  const sdk::PromotedGame& game = ad.game;
  const Kind kind = ad.kind;
  Engine& engine = Context::Current().Get<Engine>();
  GameObject* root = nullptr;
  HouseAdOverlay* overlay = nullptr;
  {
    // Nothing made inside this scope wakes until WakeHierarchy below, so the components are fully
    // set up before their first callbacks run.
    Engine::BuildScope scope(engine);
    root = engine.CreateGameObject(kind == Kind::Banner ? "HouseAdBanner" : "HouseAd");
    // The ad must outlive a scene change, because Close may leave it standing until the next scene
    // has replaced the old one.
    engine.MoveToPersistentScene(*root);
    auto* canvas = root->AddComponent<ui::Canvas>();
    canvas->renderMode = ui::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = kind == Kind::Banner ? kBannerSortingOrder : kFullScreenSortingOrder;
    auto* scaler = root->AddComponent<ui::CanvasScaler>();
    scaler->uiScaleMode = ui::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {kReferenceWidth, kReferenceHeight};
    scaler->screenMatchMode = ui::ScreenMatchMode::Shrink;
    scaler->matchWidthOrHeight = 0.5f;
    overlay = root->AddComponent<HouseAdOverlay>();
    overlay->kind_ = kind;
    overlay->hooks_ = std::move(hooks);
    // Only an interstitial holds its close button back, and a negative delay counts as 0. A
    // rewarded ad can be closed from the start, at the cost of its ended hook.
    overlay->closeDelay_ = kind == Kind::Interstitial ? std::max(0.0f, ad.closeDelaySeconds) : 0.0f;
    Transform& top = root->transform();

    if (kind == Kind::Banner) {
      // Every graphic lets the pointer through: the banner never takes a touch meant for the play area.
      GameObject* strip = MakeRect(engine, top, "Strip", {{0, 0}, {1, 0}, {0, kBannerHeight / 2}, {0, kBannerHeight}});
      AddImage(*strip, {0.08f, 0.09f, 0.14f, 0.92f}, false);
      if (!game.icon.empty()) {
        GameObject* icon = MakeRect(engine, strip->transform(), "Icon", {{0, 0.5f}, {0, 0.5f}, {85, 0}, {120, 120}});
        AddImage(*icon, Color::white(), false)->SetTexturePath(game.icon);
      }
      // In a strip 1000 wide this box is 640 wide around x = 560, so the text starts at 240, clear
      // of the icon, which ends at 145.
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
      const float barMiddle = -kTopBarHeight / 2;
      AddText(engine, panel, "AdBadge", {{0, 1}, {0, 1}, {90, barMiddle}, {140, 70}}, "Ad", 40, true);

      // Placed by Arrange: anchored at the bottom-left corner, positioned by their centres.
      GameObject* creative = MakeRect(engine, panel, "Creative", {{0, 0}, {0, 0}, {0, 0}, {100, 100}});
      overlay->creative_ = Ref<GameObject>(creative);
      if (ad.useVideo) {
        auto* player = creative->AddComponent<VideoPlayer>();
        player->playOnAwake = false;
        player->SetClip(game.video);
        // An interstitial clip repeats for as long as the ad is open. A rewarded one plays once,
        // since its end is what earns the reward.
        player->SetLoop(kind == Kind::Interstitial);
        // The clip has to be ready as soon as it is set. If it is not, only the error is noted
        // here, and the tree is removed after the scope.
        if (!player->isPrepared()) {
          error = "the clip " + game.video + " cannot be played";
        } else {
          auto* raw = creative->AddComponent<ui::RawImage>();
          raw->raycastTarget = true;
          int w = player->width(), h = player->height();
          overlay->creativeAspect_ = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 16.0f / 9.0f;
          // The clip is drawn into a texture that starts as zeroes, four bytes a pixel: 1280 x 720
          // takes 3,686,400 bytes. The id is kept because OnDestroy has to remove the texture.
          overlay->videoTexture_ = Context::Current().Get<ui::UiTextureRegistry>().Create(
              "house-ad-video", w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 0));
          raw->SetTexture(ui::UiTextureRef{ui::UiTextureSource::Registry, overlay->videoTexture_});
          player->SetTargetTexture(overlay->videoTexture_);
          overlay->video_ = Ref<VideoPlayer>(player);
          // The listeners hold a Ref to the overlay, so a call that comes after its destruction
          // finds null and does nothing.
          player->loopPointReached.AddListener([self = Ref<HouseAdOverlay>(overlay)](VideoPlayer&) {
            if (HouseAdOverlay* o = self.Get()) o->OnVideoEnd();
          });
        }
      } else {
        ui::Image* picture = AddImage(*creative, Color::white(), true);
        if (!picture->SetTexturePath(game.picture)) {
          error = "the picture " + game.picture + " cannot be shown";
        } else if (const ui::UiTexture* t = Context::Current().Get<ui::UiTextureRegistry>().Find(picture->texture().id);
                   t && t->height > 0) {
          overlay->creativeAspect_ = static_cast<float>(t->width) / static_cast<float>(t->height);
        }
      }
      // The card and the buttons are added only around a creative that can be shown.
      if (error.empty()) {
        // Pressing the creative is pressing install, as on a phone.
        auto* press = creative->AddComponent<ui::Button>();
        press->onClick.AddListener([self = Ref<HouseAdOverlay>(overlay)] {
          if (HouseAdOverlay* o = self.Get(); o && o->hooks_.clicked) o->hooks_.clicked();
        });
        // The card: the game, what it is, and what to do about it. The store's address stays behind the button.
        GameObject* card = MakeRect(engine, panel, "Card", {{0, 0}, {0, 0}, {0, 0}, {kCardWidth, kCardHeight}});
        overlay->card_ = Ref<GameObject>(card);
        Transform& info = card->transform();
        AddText(engine, info, "Name", {{0, 1}, {1, 1}, {0, -50}, {0, 100}}, game.name, 72, true);
        if (!game.tagline.empty()) {
          AddText(engine, info, "Tagline", {{0, 1}, {1, 1}, {0, -155}, {0, 110}}, game.tagline, 40, false);
        }
        ui::Button* install = AddButton(engine, info, kInstallButtonName, {{0.5f, 0}, {0.5f, 0}, {0, 85}, {640, 150}},
                                        kInstall, "Install", 60);
        // A press reports to the caller and leaves the ad open, so it can be reported again. Once
        // the ad is closed the hooks are empty, and presses on a lingering ad do nothing.
        install->onClick.AddListener([self = Ref<HouseAdOverlay>(overlay)] {
          if (HouseAdOverlay* o = self.Get(); o && o->hooks_.clicked) o->hooks_.clicked();
        });
        overlay->installButton_ = Ref<ui::Button>(install);
        if (kind == Kind::Rewarded) {
          // Between the badge and the close button, in the bar the creative never reaches.
          overlay->countdown_ = Ref<ui::Text>(AddText(engine, panel, "Countdown",
                                                      {{0, 1}, {1, 1}, {0, barMiddle}, {-2 * 200, 80}}, "", 44, true));
        }
        // The label is kept in closeLabel_ so that Refresh can write the remaining seconds into
        // it.
        ui::Button* close = AddButton(engine, panel, kCloseButtonName, {{1, 1}, {1, 1}, {-95, barMiddle}, {130, 130}},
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
  // playOnAwake is off, so the clip starts here, once the tree is awake.
  if (VideoPlayer* player = overlay->video_.Get()) player->Play();
  // Arranged and labelled before returning, so the ad is not first drawn with its placeholder
  // sizes and an empty countdown.
  overlay->Arrange();
  overlay->Refresh();
  return overlay;
}

// Converts screen pixels to canvas units: 1600 x 900 at scale 2 is 800 x 450. While the scale is
// not positive, the pixel size is used as it is.
Vector2 HouseAdOverlay::CanvasSize() {
  Vector2 screen = Context::Current().Get<ui::UiSystem>().ScreenSize();
  float scale = gameObject().GetComponent<ui::Canvas>()->scaleFactor();
  return scale > 0 ? Vector2{screen.x / scale, screen.y / scale} : screen;
}

void HouseAdOverlay::Arrange() {
  GameObject* creative = creative_.Get();
  GameObject* card = card_.Get();
  if (!creative || !card) return;
  Vector2 size = CanvasSize();
  // Update calls this every frame, but nothing moves until the canvas size changes, as when the
  // device is turned.
  if (size == arrangedFor_) return;
  arrangedFor_ = size;
  const float below = size.y - kTopBarHeight;  // the creative and the card stay under the top bar
  const float cardWidth = std::min(kCardWidth, size.x - 2 * kMargin);
  if (size.x > size.y) {
    // Landscape: the creative on the left, the card beside it.
    const float split = size.x * 0.6f;
    // On a canvas 2000 wide with 900 under the bar, the split is at 1200 and the room is 1120 x
    // 820, centred at (600, 450).
    Vector2 room{split - 2 * kMargin, below - 2 * kMargin};
    MoveRect(*creative, {split / 2, kMargin + room.y / 2}, Fit(creativeAspect_, room));
    // In the same example 760 units remain beside the creative, so the card narrows from 900 to
    // 760. The max below keeps its lower edge at least one margin above the bottom of the canvas.
    const float side = std::min(cardWidth, size.x - split - kMargin);
    MoveRect(*card, {split + (size.x - split) / 2, std::max(kMargin + kCardHeight / 2, below / 2)}, {side, kCardHeight});
  } else {
    // Portrait: the creative over the card, the two as one block in the middle of the room under the bar (a
    // wide clip leaves room over and under it).
    Vector2 room{size.x - 2 * kMargin, below - 3 * kMargin - kCardHeight};
    // Three margins are taken off: under the card, between card and creative, and over the
    // creative. With a canvas 1080 wide and 1800 under the bar, the room is 1000 x 1210.
    Vector2 fitted = Fit(creativeAspect_, room);
    // An aspect of 2 fills 1000 x 500 of that room and leaves 355 on either side. The card's
    // bottom is then at 395 and the creative's top at 1405, again 395 below the bar.
    const float slack = std::max(0.0f, room.y - fitted.y) / 2;
    const float cardBottom = kMargin + slack;
    MoveRect(*card, {size.x / 2, cardBottom + kCardHeight / 2}, {cardWidth, kCardHeight});
    MoveRect(*creative, {size.x / 2, cardBottom + kCardHeight + kMargin + fitted.y / 2}, fitted);
  }
}

// With a delay of 5 the button is dead at 4.9 seconds and works from 5.0. Time spent paused does
// not count, because Update does not advance elapsed_ then.
bool HouseAdOverlay::closeEnabled() const { return kind_ != Kind::Banner && !closed_ && elapsed_ >= closeDelay_; }

// For a rewarded ad this is what remains of the clip, for the other kinds what remains of the
// close delay.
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
  closed_ = true;
  // closed_ is set and the hooks are emptied before the caller hears of the close, so a hook that
  // calls Close again cannot cause a second report. The hook must also run before the scene test
  // below, as it may be what requests the load.
  auto closedHook = std::exchange(hooks_, {}).closed;
  if (closedHook) closedHook();
  // Closing usually sends the game on to its next scene, which replaces the old one only after this frame is
  // drawn. Until then the ad stays as it is, so no frame of the old scene shows between the ad and the new one.
  if (Context::Current().Get<Engine>().sceneLoadPending()) {
    leaving_ = true;
    if (VideoPlayer* player = video_.Get(); player && player->isPlaying()) player->Pause();
    return;
  }
  Destroy(gameObject());
}

// Ignores the close delay and any pending scene load, and drops the hooks so that the caller is
// not told.
void HouseAdOverlay::Dismiss() {
  closed_ = true;
  hooks_ = {};
  Destroy(gameObject());
}

void HouseAdOverlay::SetPaused(bool paused) {
  paused_ = paused;
  if (closed_) return;
  if (VideoPlayer* player = video_.Get()) {
    // Only a playing clip is paused and only a paused one resumed, so a rewarded clip that has
    // finished does not start again after a pause.
    if (paused && player->isPlaying()) player->Pause();
    if (!paused && player->isPaused()) player->Play();
  }
}

void HouseAdOverlay::Update() {
  if (leaving_) {
    // Updates run before the frame's drawing: the new scene's first frame is drawn without the ad.
    if (!Context::Current().Get<Engine>().sceneLoadPending()) Destroy(gameObject());
    return;
  }
  // Here the object's destruction has already been requested, so there is nothing left to drive.
  if (closed_) return;
  // Layout comes before the pause test, so a paused ad still follows a change of canvas size while
  // its clock and labels stand still.
  Arrange();
  if (paused_) return;
  elapsed_ += Time::deltaTime();
  Refresh();
}

// Parts that a kind of ad does not have are null Refs and are skipped; a banner has none of them.
void HouseAdOverlay::Refresh() {
  if (ui::Button* close = closeButton_.Get()) close->SetInteractable(closeEnabled());
  // Rounded up, 2.1 seconds left shows 3, and 0 does not appear while the button is still waiting.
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
  // A looping interstitial can arrive here on each round and is ignored. finished_ limits the
  // ended hook to one call.
  if (kind_ != Kind::Rewarded || finished_ || closed_) return;
  // Set before Refresh, which reads it to switch the countdown to its final text. The ad stays
  // open until it is closed.
  finished_ = true;
  Refresh();
  if (hooks_.ended) hooks_.ended();
}

void HouseAdOverlay::OnDestroy() {
  if (videoTexture_) {
    // The player lets go of the texture before it is removed, so it has no removed target to draw
    // into. Zeroing the id prevents a second removal.
    if (VideoPlayer* player = video_.Get()) player->SetTargetTexture(0);
    Context::Current().Get<ui::UiTextureRegistry>().Remove(videoTexture_);
    videoTexture_ = 0;
  }
}

}  // namespace wc
