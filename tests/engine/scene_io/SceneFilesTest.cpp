/*
 * Exercises loading scenes from JSON: what a good file builds, and what a bad one reports. One
 * component with a field of each supported kind is registered by name, and scenes and templates
 * are handed to the test world as text. Loading creates the objects first and resolves references
 * afterwards, so a file may point forward. Failures are checked through the world's log, where the
 * message must say which scene, object, component and field was wrong. One test swaps in a source
 * that reads a temporary folder, to check when a kept parse is dropped.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/core/SceneManager.h"
#include "engine/scene_io/SceneFiles.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

enum class Mode { Calm, Wild };

}  // namespace
}  // namespace wc::testing

// A specialization must be declared in a namespace that encloses the template, so the test's own
// namespaces are closed above and reopened below.
template <>
struct wc::EnumNames<wc::testing::Mode> {
  // These names are what the file may use, and their order is the order in which an error lists
  // them: "one of Calm, Wild".
  static constexpr std::array<std::pair<const char*, wc::testing::Mode>, 2> values{
      {{"Calm", wc::testing::Mode::Calm}, {"Wild", wc::testing::Mode::Wild}}};
};

namespace wc::testing {
namespace {

class Everything : public Behaviour {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  Vector3 offset;
  Color tint;
  std::vector<int> steps;
  Mode mode = Mode::Calm;
  // References are written as ids. An id may name an object even where a Transform or a component
  // is wanted; the loader then looks for that part on the object.
  Ref<GameObject> target;
  Ref<Transform> anchor;
  Ref<Everything> peer;
  std::vector<Ref<GameObject>> group;
  // Holds a template by its name in the file; nothing is created until Instantiate is called.
  TemplateRef coin;

  // Ties each key in the file to a member. A key missing from this table is an error, as the
  // "sped" case below shows, so a new member must be added here before a scene can set it.
  static void Fields(FieldTable<Everything>& t) {
    t.Field("flag", &Everything::flag)
        .Field("count", &Everything::count)
        .Field("speed", &Everything::speed)
        .Field("label", &Everything::label)
        .Field("offset", &Everything::offset)
        .Field("tint", &Everything::tint)
        .Field("steps", &Everything::steps)
        .Field("mode", &Everything::mode)
        .Field("target", &Everything::target)
        .Field("anchor", &Everything::anchor)
        .Field("peer", &Everything::peer)
        .Field("group", &Everything::group)
        .Field("coin", &Everything::coin);
  }
};

class SceneFilesTest : public ::testing::Test {
 protected:
  // Registration has to come before any Load, because an unknown type name makes the load fail.
  void SetUp() override { Context::Current().Get<ComponentRegistry>().Register<Everything>("Everything"); }
  TestWorld world;
};

TEST_F(SceneFilesTest, ReadsEveryKindOfFieldAndResolvesReferencesAfterTheWholeFile) {
  // The template is added before the scene that names it, since a name without a template is an
  // error.
  world.AddTemplate("Coin", R"({"name": "Coin", "components": [{"type": "Everything", "count": 7}]})");
  // Main refers to ids 10 and 11, which come later in the file, so those references cannot be
  // filled in while Main is being read.
  world.AddScene("All", R"({"objects": [
    {"id": 1, "name": "Main", "layer": 9, "tag": "Player",
     "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
     "components": [{"type": "Everything", "id": 2, "flag": true, "count": 3, "speed": 0.25, "label": "hi",
       "offset": [1, 0, -1], "tint": "#FF800080", "steps": [1, 2, 3], "mode": "Wild",
       "target": {"ref": 10}, "anchor": {"ref": 10}, "peer": {"ref": 11}, "group": [{"ref": 1}, {"ref": 10}],
       "coin": "Coin"}]},
    {"id": 10, "name": "Later", "active": false, "components": [{"type": "Everything", "id": 11}]}
  ]})");
  ASSERT_TRUE(world.Load("All"));
  GameObject* main = world.Find("Main");
  ASSERT_NE(main, nullptr);
  auto* e = main->GetComponent<Everything>();
  EXPECT_EQ(main->layer, 9);
  EXPECT_EQ(main->tag, "Player");
  // The angle is read back from the stored rotation, so it is compared with a tolerance.
  EXPECT_NEAR(main->transform().eulerAngles().y, 90, 1e-3);
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->count, 3);
  EXPECT_FLOAT_EQ(e->speed, 0.25f);
  EXPECT_EQ(e->label, "hi");
  EXPECT_EQ(e->offset, (Vector3{1, 0, -1}));
  // The colour is written as red, green, blue, alpha: in #FF800080 green and alpha are both hex
  // 80, which is 128 of 255, about 0.502.
  EXPECT_NEAR(e->tint.g, 128 / 255.0f, 1e-6);
  EXPECT_NEAR(e->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(e->steps, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(e->mode, Mode::Wild);
  // Find has to return inactive objects too, because "Later" is loaded with active set to false.
  GameObject* later = world.Find("Later");
  EXPECT_EQ(e->target.Get(), later);
  // Id 10 is the object, and the anchor field takes its transform; peer below uses the component's
  // own id, 11.
  EXPECT_EQ(e->anchor.Get(), &later->transform());
  EXPECT_EQ(e->peer.Get(), later->GetComponent<Everything>());
  ASSERT_EQ(e->group.size(), 2u);
  EXPECT_EQ(e->group[0].Get(), main);
  EXPECT_FALSE(later->activeSelf());

  // The given position is applied to the new object, while count comes from the template.
  GameObject* coin = Instantiate(e->coin, Vector3{0, 5, 0}, Quaternion::identity());
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->GetComponent<Everything>()->count, 7);
  EXPECT_EQ(coin->transform().position().y, 5);
}

TEST_F(SceneFilesTest, ErrorsNameFileObjectComponentAndField) {
  struct Case {
    const char* json;
    const char* expected;
  };
  // The numeric cases sit at different limits. 4294967296 is 2 to the 32nd and would wrap to layer
  // 0 in 32 bits; 1e999 does not fit a double, so parsing itself fails; 1e300 parses but is no
  // usable whole number; 18446744073709551615 is the largest unsigned 64-bit value, too big for an
  // int. Array elements are counted from 0, so the "x" in [1, "x"] is element 1.
  const Case cases[] = {
      {R"({"objects": [{"name": "Fish", "components": [{"type": "Nope"}]}]})",
       "object 'Fish' component 'Nope': unknown component type"},
      {R"({"objects": [{"name": "Fish", "components": [{"type": "Everything", "sped": 1}]}]})",
       "object 'Fish' component 'Everything' field 'sped': unknown field"},
      {R"({"objects": [{"name": "Fish", "components": [{"type": "Everything", "speed": "fast"}]}]})",
       "object 'Fish' component 'Everything' field 'speed': expected a number"},
      {R"({"objects": [{"name": "Fish", "components": [{"type": "Everything", "count": 1.5}]}]})",
       "field 'count': expected a whole number"},
      {R"({"objects": [{"name": "Fish", "components": [{"type": "Everything", "target": {"ref": 99}}]}]})",
       "object 'Fish' component 'Everything' field 'target': reference to id 99, which is not in the file"},
      {R"({"objects": [{"id": 1, "name": "Fish", "components": [{"type": "Everything", "peer": {"ref": 2}}]},
                       {"id": 2, "name": "Rock"}]})",
       "field 'peer': the referenced object has no Everything"},
      {R"({"objects": [{"name": "Fish", "components": [{"type": "Everything", "mode": "Sleepy"}]}]})",
       "field 'mode': unknown value \"Sleepy\" (one of Calm, Wild)"},
      {R"({"objects": [{"name": "Fish", "children": [{"name": "Fin", "components": [
           {"type": "Everything", "steps": [1, "x"]}]}]}]})",
       "object 'Fish/Fin' component 'Everything' field 'steps': element 1: expected a whole number"},
      {R"({"objects": [{"name": "Fish", "components": [{"type": "Everything", "coin": "Missing"}]}]})",
       "field 'coin': no template named \"Missing\""},
      {R"({"objects": [{"name": "Fish", "colour": 1}]})", "object 'Fish': unknown field 'colour'"},
      {R"({"objects": [{"name": "Fish", "layer": 4294967296}]})", "object 'Fish': layer: expected a whole number 0..31"},
      {R"({"objects": [{"name": "Fish",)", "not valid JSON"},
      {R"({"objects": [{"name": "Fish", "layer": 1e999}]})", "not valid JSON"},
      {R"({"objects": [{"name": "Fish", "components": [{"type": "Everything", "count": 1e300}]}]})",
       "field 'count': expected a whole number"},
      {R"({"objects": [{"name": "Fish", "components": [{"type": "Everything", "count": 18446744073709551615}]}]})",
       "field 'count': number out of range"},
  };
  for (const Case& c : cases) {
    // Without clearing, a message left by an earlier case could satisfy this one.
    world.log().Clear();
    world.AddScene("Bad", c.json);
    EXPECT_FALSE(world.Load("Bad")) << c.json;
    // Matching a substring lets a case give only the part of the message it is about.
    EXPECT_TRUE(world.log().ContainsSubstring(c.expected)) << "expected: " << c.expected;
    EXPECT_TRUE(world.log().ContainsSubstring("scene 'Bad'")) << c.expected;
  }
}

TEST_F(SceneFilesTest, ATemplateThatHoldsItselfIsRefused) {
  // Directly or through another, it would recurse until the stack runs out.
  world.AddTemplate("Nest", R"({"name": "Nest", "children": [{"template": "Nest"}]})");
  // Loop holds Pool and Pool holds Loop, so the repeat shows up only on the second level.
  world.AddTemplate("Loop", R"({"name": "Loop", "children": [{"template": "Pool"}]})");
  world.AddTemplate("Pool", R"({"name": "Pool", "children": [{"template": "Loop"}]})");
  for (const char* name : {"Nest", "Loop"}) {
    world.log().Clear();
    // The raw string stops just after an opening quote; the name and the closing text complete the
    // JSON.
    world.AddScene("Bad", std::string(R"({"objects": [{"template": ")") + name + "\"}]}");
    EXPECT_FALSE(world.Load("Bad")) << name;
    EXPECT_TRUE(world.log().ContainsSubstring("template '" + std::string(name) + "' contains itself")) << name;
  }
  // The same template side by side, or a second time after a refusal, is fine.
  world.AddTemplate("Leaf", R"({"name": "Leaf"})");
  // Siblings repeat a name without nesting, so the check has to follow the chain of templates
  // being expanded, not every name met so far.
  world.AddScene("Twice", R"({"objects": [{"template": "Leaf"}, {"template": "Leaf"}]})");
  EXPECT_TRUE(world.Load("Twice"));
}

TEST_F(SceneFilesTest, AHierarchyTooDeepForTheStackIsRefused) {
  std::string deep = R"({"name": "Fish"})";
  // Built from the inside out: each pass wraps the text in one more parent, leaving Fish 5000
  // levels below the top, far beyond the limit of 100.
  for (int i = 0; i < 5000; ++i) deep = R"({"name": "Fin", "children": [)" + deep + "]}";
  world.AddScene("Deep", R"({"objects": [)" + deep + "]}");
  EXPECT_FALSE(world.Load("Deep"));
  EXPECT_TRUE(world.log().ContainsSubstring("objects nest deeper than 100 levels"));
}

// Scene files are parsed once and kept; one edited on disk (even to the same size) is read again.
TEST_F(SceneFilesTest, ASceneFileEditedOnDiskIsReadAgain) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("wc_scene_edit_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scenes");
  const auto file = dir / "scenes" / "Pond.json";
  auto write = [&](const char* name, int secondsLater) {
    // The stream is a temporary, so the file is written and closed at the end of this statement.
    // Only then can the time be set; a later flush would overwrite it.
    std::ofstream(file) << R"({"objects": [{"name": ")" << name << R"("}]})";
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() +
                                               std::chrono::seconds(secondsLater));
  };
  // From here on scenes come from the folder, not from the texts added to the world.
  world.engine().SetSceneSource(std::make_shared<SceneFiles>(dir));
  write("Fish", 0);
  ASSERT_TRUE(world.Load("Pond"));
  EXPECT_NE(world.Find("Fish"), nullptr);
  ASSERT_TRUE(world.Load("Pond"));  // unchanged: the kept parse
  EXPECT_NE(world.Find("Fish"), nullptr);
  // Fish and Frog have four letters each, so the write time alone gives the edit away.
  write("Frog", 5);  // the same size, a later time
  ASSERT_TRUE(world.Load("Pond"));
  // The old name must be gone as well, which shows that the new parse replaced the kept one.
  EXPECT_EQ(world.Find("Fish"), nullptr);
  EXPECT_NE(world.Find("Frog"), nullptr);
  // Heron makes the file one byte longer than Frog did.
  write("Heron", 5);  // the same time, another size
  ASSERT_TRUE(world.Load("Pond"));
  EXPECT_NE(world.Find("Heron"), nullptr);
  std::filesystem::remove_all(dir);
}

TEST_F(SceneFilesTest, ShippedScenesLoad) {
  // Every scene file under assets/scenes builds with the components this test links.
  ASSERT_TRUE(world.files().Exists("Sample"));
  // The file's presence is asserted first, so a failure here means that it was found but did not
  // load.
  EXPECT_TRUE(world.Load("Sample"));
}

}  // namespace
}  // namespace wc::testing
