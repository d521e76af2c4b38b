/*
 * Checks the models the game ships and the loader that reads them. The shipped files are found by
 * name prefix or named outright, loaded through MustLoad, and searched for the clips and nodes
 * expected of their kind. The loader tests then look at the mirrored geometry of one fish, at
 * damaged copies of a good file, and at names that must give no model.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/anim/ModelAsset.h"
#include "engine/core/Assets.h"

namespace wc {
namespace {

// Scans the folder, so a new model with a known prefix is tested without being listed here. The
// names keep the prefix and lose the extension; they are sorted because directory order is
// unspecified.
std::vector<std::string> ShippedModels(const std::string& prefix) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(Assets::Path("models"))) {
    std::string stem = e.path().stem().string();
    if (e.path().extension() == ".glb" && stem.rfind(prefix, 0) == 0) names.push_back(stem);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Returns null after recording the failure, since a gtest ASSERT cannot be used in a function that
// returns a value. Callers must check the result before using it.
std::shared_ptr<const ModelAsset> MustLoad(const std::string& name) {
  std::string error;
  auto asset = LoadModelFile(Assets::Path("models") / (name + ".glb"), error);
  EXPECT_TRUE(asset) << name << ": " << error;
  return asset;
}

void ExpectClips(const ModelAsset& m, const std::vector<std::pair<std::string, bool>>& clips) {
  for (auto& [name, loops] : clips) {
    const AnimationClip* c = m.FindClip(name);
    // Leaves only this helper; the calling test goes on with its next check.
    ASSERT_NE(c, nullptr) << m.name << " has no \"" << name << "\"";
    EXPECT_GT(c->length, 0.0f) << m.name << "/" << name;
    EXPECT_EQ(c->loop, loops) << m.name << "/" << name;
    EXPECT_FALSE(c->channels.empty()) << m.name << "/" << name;
  }
}

TEST(ShippedModels, FishKindsSwimAndDie) {
  auto fish = ShippedModels("fish_");
  // Without a minimum count, an empty folder would let the loop below pass with nothing tested.
  EXPECT_GE(fish.size(), 6u);
  for (auto& name : fish) {
    auto m = MustLoad(name);
    if (!m) continue;
    ExpectClips(*m, {{"Swim", true}, {"Die", false}});
    // FindNode gives an index into the nodes, negative when there is no such node, so 0 is a valid
    // find.
    EXPECT_GE(m->FindNode("Tail"), 0) << name;
  }
}

TEST(ShippedModels, CustomersHaveEveryReaction) {
  auto customers = ShippedModels("customer_");
  EXPECT_GE(customers.size(), 5u);
  for (auto& name : customers) {
    auto m = MustLoad(name);
    if (!m) continue;
    ExpectClips(*m, {{"Idle", true}, {"Walk", true}, {"ArmGesture", true}, {"Success", true}, {"Failure", false},
                     {"Failure2", true}});
    EXPECT_GE(m->FindNode("Hat"), 0) << name;
    EXPECT_GE(m->FindNode("FishPoint"), 0) << name;
  }
}

// The parent check also covers the root: node 0 needs a parent index below 0.
TEST(ShippedModels, ArmHasItsJointsStickAndTip) {
  auto m = MustLoad("arm");
  ASSERT_TRUE(m);
  for (const char* node : {"ShoulderL", "ShoulderR", "ElbowL", "ElbowR", "HandL", "HandR", "Stick", "StickTip"})
    EXPECT_GE(m->FindNode(node), 0) << node;
  // Parents always come before their children.
  for (std::size_t i = 0; i < m->nodes.size(); ++i) EXPECT_LT(m->nodes[i].parent, static_cast<int>(i));
  EXPECT_EQ(m->nodes[static_cast<std::size_t>(m->FindNode("StickTip"))].parent, m->FindNode("Stick"));
}

TEST(ShippedModels, SceneryLoadsWithColouredMeshes) {
  for (const char* name : {"counter", "backdrop", "water_band"}) {
    auto m = MustLoad(name);
    if (!m) continue;
    int parts = 0;
    for (auto& n : m->nodes) {
      for (auto& p : n.parts) {
        ++parts;
        EXPECT_EQ(p.mesh->Validate(), "");
        EXPECT_EQ(p.mesh->colors.size(), p.mesh->positions.size());
      }
    }
    // A model without any mesh would pass the checks in the loop untouched, so the parts are
    // counted.
    EXPECT_GT(parts, 0) << name;
  }
}

TEST(ModelLoading, MirrorsIntoTheLeftHandedWorld) {
  // Fish heads point along +x in the file and so along -x in the game (the way an unturned fish swims).
  auto m = MustLoad("fish_tuna");
  ASSERT_TRUE(m);
  const Mesh& body = *m->nodes[static_cast<std::size_t>(m->FindNode("Body"))].parts.at(0).mesh;
  Bounds b = body.ComputeBounds();
  int tail = m->FindNode("Tail");
  EXPECT_GT(m->nodes[static_cast<std::size_t>(tail)].translation.x, 0.0f);
  EXPECT_LT(b.min().x, -0.5f);
  // Faces still look outwards and their winding agrees with their normals (clockwise from the front).
  int outward = 0, agree = 0, triangles = 0;
  Vector3 center = b.center;
  for (std::size_t i = 0; i + 2 < body.indices.size(); i += 3) {
    Vector3 p0 = body.positions[body.indices[i]], p1 = body.positions[body.indices[i + 1]],
            p2 = body.positions[body.indices[i + 2]];
    Vector3 n = Vector3::Cross(p1 - p0, p2 - p0);
    // The cross product's length is twice the triangle's area; a sliver near zero has no direction
    // to compare.
    if (n.magnitude() < 1e-5f) continue;
    ++triangles;
    Vector3 stored = body.normals[body.indices[i]];
    if (Vector3::Dot(n, stored) > 0) ++agree;
    if (Vector3::Dot(stored, (p0 + p1 + p2) / 3.0f - center) > 0) ++outward;
  }
  EXPECT_EQ(agree, triangles);
  // Also fails when no triangle was counted, which the equality above would let through as 0 == 0.
  EXPECT_GT(outward, triangles * 3 / 4);  // fins and eyes are flat pieces off the centre
}

std::vector<unsigned char> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ModelLoading, BadBytesGiveAnErrorNotACrash) {
  auto good = ReadBytes(Assets::Path("models") / "fish_clown.glb");
  // ReadBytes gives an empty vector for a file it cannot open. The edits below reach byte 79, so
  // the size must be known first.
  ASSERT_GT(good.size(), 100u);
  auto truncated = std::vector<unsigned char>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  auto lyingLength = good;
  // Bytes 8 to 11 of a GLB header hold the total length, lowest byte first, so this declares
  // 0x7fffffff bytes.
  lyingLength[8] = 0xff, lyingLength[9] = 0xff, lyingLength[10] = 0xff, lyingLength[11] = 0x7f;
  auto corruptJson = good;
  // The first chunk's data starts at byte 20, after the 12-byte file header and the 8-byte chunk
  // header. Both headers stay intact, so the fault is met in the JSON itself.
  for (std::size_t i = 20; i < 80; ++i) corruptJson[i] = '{';
  auto hugeChunk = good;
  // Bytes 12 to 15 hold the first chunk's length; this makes it 0x0fffffff while the total length
  // stays true.
  hugeChunk[12] = 0xff, hugeChunk[13] = 0xff, hugeChunk[14] = 0xff, hugeChunk[15] = 0x0f;
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  } cases[] = {{"empty", {}},
               {"not glTF", std::vector<unsigned char>(64, 'x')},
               {"cut short", truncated},
               {"length past the end", lyingLength},
               {"broken JSON", corruptJson},
               {"chunk longer than the file", hugeChunk}};
  for (auto& c : cases) {
    std::string error;
    EXPECT_EQ(LoadModelBytes("bad", c.bytes, error), nullptr) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(ModelLoading, MissingModelNamesAreRefused) {
  // One name with no file, one that climbs out of the models folder, and an empty one.
  for (const char* name : {"no_such_model", "../scenes/Preview", ""}) EXPECT_EQ(LoadModel(name), nullptr) << name;
}

}  // namespace
}  // namespace wc
