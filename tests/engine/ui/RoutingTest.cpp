/*
 * Queues pointer input, steps the world so that it is routed, and compares the events that
 * PointerProbe components recorded, written as element, event and pointer id. The scene tests
 * cover hovering, dragging, clicking, blocking and canvas order; the button tests add the pressed
 * look and click targets set up in a scene. Input queued before one step is handled in order
 * within that step.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "tests/engine/ui/UiFixture.h"

namespace wc::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// 540x960, scale 1: "Surface" is the left half, "Right" the right half; "Blocker" (inactive at first) covers
// everything above both.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Surface", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1],
       "sizeDelta": [0, 0]}, {"type": "Image"}, {"type": "PointerProbe"}]},
    {"name": "Right", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [1, 1],
       "sizeDelta": [0, 0]}, {"type": "Image"}, {"type": "PointerProbe"}]},
    {"name": "Blocker", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0],
       "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image", "color": [0, 0, 0, 0]}]}
  ]}
]})";

class RoutingTest : public UiFixture {
 protected:
  // The base fixture is set up before the scene is loaded into its world, and the shared event
  // list is cleared so that a test starts from an empty one.
  void SetUp() override {
    UiFixture::SetUp();
    LoadScene(kScene);
    Events().clear();
  }
  // Copies the list before clearing it, so the result holds what was recorded since the last Take
  // and input queued beforehand is included.
  std::vector<std::string> Take() {
    world.Step();
    auto e = Events();
    Events().clear();
    return e;
  }
};

TEST_F(RoutingTest, APressedPointerThatLeavesAndReentersKeepsDraggingItsElement) {
  PointerInput::Down(0, {100, 100});
  EXPECT_THAT(Take(), ElementsAre("Surface:Enter#0", "Surface:Down#0"));
  PointerInput::Move(0, {150, 100});
  EXPECT_THAT(Take(), ElementsAre("Surface:Drag#0"));
  PointerInput::Move(0, {400, 100});  // over Right now
  // Hover and drag are tracked apart: Right is entered, but the drag still goes to Surface, where
  // the press began.
  EXPECT_THAT(Take(), ElementsAre("Surface:Exit#0", "Right:Enter#0", "Surface:Drag#0"));
  PointerInput::Move(0, {200, 100});
  EXPECT_THAT(Take(), ElementsAre("Right:Exit#0", "Surface:Enter#0", "Surface:Drag#0"));
  auto* probe = world.Find("Surface")->GetComponent<PointerProbe>();
  // The delta is counted from the previous position, 200 - 400 = -200, not from the press at 100.
  EXPECT_EQ(probe->lastDelta, (Vector2{-200, 0}));
  PointerInput::Up(0, {200, 100});
  // A lifted finger leaves its element; released over what it pressed, it clicks.
  EXPECT_THAT(Take(), ElementsAre("Surface:Up#0", "Surface:Click#0", "Surface:Exit#0"));
}

// A click handler that throws (a save write on a full disk): logged with its cause, the element's other
// handlers still hear the click, and the pointer keeps working for the next tap.
class FailingClick final : public Behaviour, public IPointerClickHandler {
 public:
  void OnPointerClick(PointerEventData&) override { throw std::runtime_error("database or disk is full"); }
};

TEST_F(RoutingTest, AClickHandlerThatFailsIsLoggedAndTheNextTapStillWorks) {
  // Sits beside the PointerProbe on the same object, so the Click#0 entries below show that the
  // probe still hears the click.
  world.Find("Surface")->AddComponent<FailingClick>();
  for (int tap = 0; tap < 2; ++tap) {
    PointerInput::Down(0, {100, 100});
    PointerInput::Up(0, {100, 100});
    EXPECT_THAT(Take(), ElementsAre("Surface:Enter#0", "Surface:Down#0", "Surface:Up#0", "Surface:Click#0",
                                    "Surface:Exit#0"));
  }
  // One entry for each of the two taps, naming the handler's component type and the object it is
  // on.
  EXPECT_EQ(world.log().Count(
                std::string(world.Find("Surface")->GetComponent<FailingClick>()->TypeName()) +
                ".pointer event on 'Surface' failed: database or disk is full"),
            2);
}

TEST_F(RoutingTest, SmallMovesStayBelowTheDragThreshold) {
  PointerInput::Down(0, {100, 100});
  // About 5.8 px from the press, too little to drag, so the two moves give a single Drag event.
  PointerInput::Move(0, {105, 103});
  PointerInput::Move(0, {110, 100});  // 10 px from the press: dragging starts
  EXPECT_THAT(Take(), ElementsAre("Surface:Enter#0", "Surface:Down#0", "Surface:Drag#0"));
}

TEST_F(RoutingTest, TwoFingersOnOneElementAreSeparatePointers) {
  PointerInput::Down(0, {100, 100});
  PointerInput::Down(1, {200, 500});
  // Both fingers move far enough to pass the drag threshold, and the drags are reported in the
  // order the moves were queued.
  PointerInput::Move(1, {200, 560});
  PointerInput::Move(0, {60, 100});
  EXPECT_THAT(Take(), ElementsAre("Surface:Enter#0", "Surface:Down#0", "Surface:Enter#1", "Surface:Down#1",
                                  "Surface:Drag#1", "Surface:Drag#0"));
  // The probe keeps one lastDelta for all pointers; finger 0 moved last, 60 - 100 = -40.
  EXPECT_EQ(world.Find("Surface")->GetComponent<PointerProbe>()->lastDelta, (Vector2{-40, 0}));
  PointerInput::Up(0, {60, 100});
  PointerInput::Move(1, {200, 600});
  // Finger 0 clicks even after dragging, because it is released over the element it pressed.
  // Finger 1 stays down and goes on dragging.
  EXPECT_THAT(Take(), ElementsAre("Surface:Up#0", "Surface:Click#0", "Surface:Exit#0", "Surface:Drag#1"));
}

TEST_F(RoutingTest, AFullScreenElementAboveBlocksWhatLiesUnderIt) {
  // The blocker's colour has zero alpha and it has no probe, yet it takes the pointer: being
  // invisible does not let input through.
  world.Find("Blocker")->SetActive(true);
  PointerInput::Down(0, {100, 100});
  PointerInput::Move(0, {300, 100});
  PointerInput::Up(0, {300, 100});
  EXPECT_THAT(Take(), IsEmpty());
  // Not a ray cast target: the pointer passes through.
  world.Find("Blocker")->GetComponent<Image>()->raycastTarget = false;
  PointerInput::Down(0, {100, 100});
  EXPECT_THAT(Take(), ElementsAre("Surface:Enter#0", "Surface:Down#0"));
}

TEST_F(RoutingTest, AHigherCanvasTakesThePointerFirst) {
  GameObject* top = world.engine().CreateGameObject("TopCanvas");
  top->AddComponent<RectTransform>();
  // Set above the scene canvas, so this canvas is tested first although both cover the point.
  top->AddComponent<Canvas>()->sortingOrder = 5;
  GameObject* cover = world.engine().CreateGameObject("Cover", &top->transform());
  auto* rt = cover->AddComponent<RectTransform>();
  // Anchors from corner to corner with a zero size delta stretch the cover over the whole canvas.
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({1, 1});
  rt->SetSizeDelta({0, 0});
  cover->AddComponent<Image>();
  cover->AddComponent<PointerProbe>();
  PointerInput::Down(3, {100, 100});
  EXPECT_THAT(Take(), ElementsAre("Cover:Enter#3", "Cover:Down#3"));
}

TEST_F(RoutingTest, AMouseHoversWithoutPressingAndStaysAfterRelease) {
  // No button is down, yet the moves produce Enter and Exit. The mouse's id appears as -1 in the
  // recorded names.
  PointerInput::Move(kMousePointerId, {100, 100});
  PointerInput::Move(kMousePointerId, {400, 100});
  PointerInput::Down(kMousePointerId, {400, 100});
  PointerInput::Up(kMousePointerId, {400, 100});
  // There is no Exit after the Click: a released mouse is still over the element, unlike a lifted
  // finger.
  EXPECT_THAT(Take(), ElementsAre("Surface:Enter#-1", "Surface:Exit#-1", "Right:Enter#-1", "Right:Down#-1",
                                  "Right:Up#-1", "Right:Click#-1"));
  // A finger does not hover.
  PointerInput::Move(2, {100, 100});
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(RoutingTest, ReleasingElsewhereDoesNotClick) {
  PointerInput::Down(0, {100, 100});
  // Released over Right without a move in between. Surface still gets the Up, because it was
  // pressed, but no Click, and Right gets nothing.
  PointerInput::Up(0, {400, 100});
  EXPECT_THAT(Take(), ElementsAre("Surface:Enter#0", "Surface:Down#0", "Surface:Up#0", "Surface:Exit#0"));
}

TEST_F(RoutingTest, ADestroyedPressTargetGetsNothingMore) {
  PointerInput::Down(0, {100, 100});
  // Delivers the press first, so that Surface is already the pressed element when it is destroyed.
  Take();
  world.engine().Destroy(*world.Find("Surface"));
  world.Step();
  PointerInput::Move(0, {150, 100});
  PointerInput::Up(0, {150, 100});
  EXPECT_THAT(Take(), IsEmpty());
}

class ButtonTest : public UiFixture {};

TEST_F(ButtonTest, ClicksOnReleaseOverItAndShowsThePressedLook) {
  // The 200x80 button sits in the middle of the 540x960 screen, so {270, 480} hits it and {10, 10}
  // misses.
  LoadScene(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "Play", "components": [{"type": "RectTransform", "sizeDelta": [200, 80]}, {"type": "Image"},
         {"type": "Button", "pressedColor": [0.5, 0.5, 0.5, 1]}],
       "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Play"}]}]}
    ]}]})");
  auto* button = world.Find("Play")->GetComponent<Button>();
  auto* image = world.Find("Play")->GetComponent<Image>();
  int clicks = 0;
  button->onClick += [&] { ++clicks; };
  // The label is hit first; the press bubbles up to the button.
  PointerInput::Down(0, {270, 480});
  // Stepped between press and release, because the pressed state and tint can be seen only while
  // the pointer is down.
  world.Step();
  EXPECT_EQ(button->state(), Button::State::Pressed);
  EXPECT_EQ(image->tint, (Color{0.5f, 0.5f, 0.5f, 1}));
  PointerInput::Up(0, {270, 480});
  world.Step();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->state(), Button::State::Normal);
  PointerInput::Down(0, {270, 480});
  // The press lands on the button but the release is outside it, so the click count stays at 1.
  PointerInput::Up(0, {10, 10});
  world.Step();
  EXPECT_EQ(clicks, 1);
  button->SetInteractable(false);
  PointerInput::Down(0, {270, 480});
  PointerInput::Up(0, {270, 480});
  world.Step();
  EXPECT_EQ(clicks, 1);
}

class Switch final : public Behaviour {
 public:
  // Declares no fields, so the scene entry for this component needs nothing beyond its type and
  // id.
  static void Fields(FieldTable<Switch>&) {}
  void SwitchToggle() { ++flips; }
  int flips = 0;
};

TEST_F(ButtonTest, SceneConfiguredClickTargetsCallRegisteredMethods) {
  // Both the component name and the method name have to be registered before the scene that
  // mentions them is loaded.
  Context::Current().Get<ComponentRegistry>().Register<Switch>("Switch");
  Context::Current().Get<UiCalls>().Register<Switch>("SwitchToggle", &Switch::SwitchToggle);
  LoadScene(R"({"objects": [
    {"name": "Toggle", "id": 1, "components": [{"type": "Switch", "id": 2}]},
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "Hit", "components": [{"type": "RectTransform"}, {"type": "Image"},
         {"type": "Button", "onClick": [[{"ref": 2}, "SwitchToggle"]]}]}]}]})");
  PointerInput::Down(0, {270, 480});
  PointerInput::Up(0, {270, 480});
  world.Step();
  // The reference 2 in onClick is the id of the Switch component, not the id 1 of the object that
  // holds it.
  EXPECT_EQ(world.Find("Toggle")->GetComponent<Switch>()->flips, 1);

  // A click target that cannot be resolved makes the whole load fail, so the mistake shows up at
  // loading and not at the first tap.
  world.AddScene("Bad", R"({"objects": [{"name": "B", "components": [{"type": "Button",
      "onClick": [[{"ref": 1}, "NoSuchMethod"]]}]}]})");
  EXPECT_FALSE(world.Load("Bad"));
}

}  // namespace
}  // namespace wc::ui
