/*
 * Checks how the layer collision table is parsed, queried and loaded from disk. Parse turns JSON
 * text into a table or gives a reason for refusing it, while LoadOrDefault logs the problem and
 * returns the built-in table instead. The table answers for a pair with Meets and for a whole
 * layer with a bit mask from MaskOf.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/physics/LayerCollisionTable.h"

namespace wc {
namespace {

// The shipped file and the built-in table have to be changed together, or this fails.
TEST(LayerCollisionTable, ShippedFileIsTheBuiltInTable) {
  LogCapture log;
  LayerCollisionTable file = LayerCollisionTable::LoadOrDefault(Assets::Path("config/physics.json"));
  // Without this check a missing or broken file would pass too, since the fallback equals
  // Default().
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(file, LayerCollisionTable::Default());
}

TEST(LayerCollisionTable, TheGamesLayersMeetAsItNeeds) {
  LayerCollisionTable t = LayerCollisionTable::Default();
  EXPECT_TRUE(t.Meets(9, 10));
  EXPECT_TRUE(t.Meets(10, 9));
  EXPECT_TRUE(t.Meets(12, 10));
  EXPECT_TRUE(t.Meets(0, 0));
  // A mask of zero means layer 11 meets no layer at all, itself included.
  EXPECT_EQ(t.MaskOf(11), 0u);
  EXPECT_FALSE(t.Meets(10, 10));
  EXPECT_EQ(t.LayerByName("AttackTarget"), 10);
  EXPECT_EQ(t.NameOf(12), "RenderArea");
  // Layers outside 0..31 give an empty mask; shifting a 32-bit value by -1 or 32 would be
  // undefined.
  EXPECT_EQ(t.MaskOf(-1), 0u);
  EXPECT_EQ(t.MaskOf(32), 0u);
}

TEST(LayerCollisionTable, PairsByNameOrNumberAreSymmetric) {
  std::string error;
  // Names and numbers mix freely: "A" is 3, so the first pair joins 3 and 31, and the second joins
  // 5 with itself.
  auto t = LayerCollisionTable::Parse(R"({"layers": {"A": 3, "B": 31}, "meet": [["A", 31], [5, 5]]})", &error);
  ASSERT_TRUE(t) << error;
  EXPECT_TRUE(t->Meets(31, 3));
  EXPECT_TRUE(t->Meets(5, 5));
  // Having a name or meeting another layer does not make a layer meet itself.
  EXPECT_FALSE(t->Meets(3, 3));
  EXPECT_EQ(t->MaskOf(3), 1u << 31);
}

// One rejected input. The name becomes part of the test's name, so it must be unique and hold only
// characters gtest accepts; the message is compared in full.
struct BadTable {
  const char* name;
  const char* text;
  const char* message;
};

class BadTableTest : public ::testing::TestWithParam<BadTable> {};

TEST_P(BadTableTest, IsRejectedWithAReason) {
  std::string error;
  EXPECT_FALSE(LayerCollisionTable::Parse(GetParam().text, &error));
  EXPECT_EQ(error, GetParam().message);
}

// Entry numbers in the messages count from zero: in PairTooShort the first pair is valid, so the
// error names entry 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTableTest,
    ::testing::Values(BadTable{"NotJson", "{\"meet\": [", "not valid JSON"},
                      BadTable{"NotAnObject", "[]", "expected an object with \"layers\" and \"meet\""},
                      BadTable{"UnknownKey", R"({"met": []})", "unknown key \"met\""},
                      BadTable{"LayerOutOfRange", R"({"layers": {"A": 32}})", "layer \"A\" is 32, not 0..31"},
                      BadTable{"LayerNotWhole", R"({"layers": {"A": 1.5}})", "layer \"A\" must be a whole number"},
                      BadTable{"LayerNamedTwice", R"({"layers": {"A": 1, "B": 1}})", "layer 1 is named twice"},
                      BadTable{"UnknownLayerName", R"({"meet": [["Nope", 1]]})",
                               "\"meet\" entry 0: unknown layer name \"Nope\""},
                      BadTable{"PairTooShort", R"({"meet": [[1, 2], [1]]})",
                               "\"meet\" entry 1: expected [layer, layer]"},
                      BadTable{"NegativeLayer", R"({"meet": [[1, -4]]})", "\"meet\" entry 0: layer -4 is not 0..31"},
                      BadTable{"LayerOfWrongType", R"({"meet": [[1, true]]})",
                               "\"meet\" entry 0: a layer must be a name or a number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayerCollisionTable, ABrokenFileFallsBackToTheBuiltInTableWithAnError) {
  auto path = std::filesystem::temp_directory_path() / "wc_physics_bad_table.json";
  {
    // The inner scope closes the stream, so the cut-off text is on disk before it is loaded.
    std::ofstream out(path);
    out << "{\"meet\": [[\"AttackPoint\"";
  }
  LogCapture log;
  EXPECT_EQ(LayerCollisionTable::LoadOrDefault(path), LayerCollisionTable::Default());
  EXPECT_TRUE(log.Contains("Physics layer table " + path.string() + " is invalid: not valid JSON; using the built-in table."));
  // With the file gone the same call takes the other failure path: same table, different message.
  std::filesystem::remove(path);
  EXPECT_EQ(LayerCollisionTable::LoadOrDefault(path), LayerCollisionTable::Default());
  EXPECT_TRUE(log.ContainsSubstring("could not be read"));
}

}  // namespace
}  // namespace wc
