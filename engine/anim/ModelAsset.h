#pragma once
// A glTF 2.0 binary model as the engine uses it: a node hierarchy of rigid parts with meshes, and node
// animations (translation, rotation, scale; step or linear). Loading converts glTF's right-handed axes into the
// world's left-handed ones by mirroring x, so a model looks in the engine as it does in any glTF viewer.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace wc {

struct ModelPart {
  std::shared_ptr<const Mesh> mesh;  // the material's base colour is baked into the vertex colours
  bool transparent = false;
};

struct ModelNode {
  std::string name;
  int parent = -1;  // index into ModelAsset::nodes, always below this node's own index
  Vector3 translation;
  Quaternion rotation;
  Vector3 scale{1, 1, 1};
  std::vector<ModelPart> parts;
};

struct AnimationChannel {
  enum class Path { Translation, Rotation, Scale };
  enum class Interpolation { Step, Linear };
  int node = 0;
  Path path = Path::Translation;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<float> times;        // ascending
  std::vector<Quaternion> values;  // xyz(w) per key; translations and scales leave w unused
};

struct AnimationClip {
  std::string name;
  float length = 0;  // seconds, the last key of any channel
  bool loop = true;  // from the animation's extras {"loop": false}; the default when a controller says nothing
  std::vector<AnimationChannel> channels;

  // Value of a channel at `time` (clamped to the keys).
  static Quaternion Sample(const AnimationChannel& channel, float time);
};

class ModelAsset {
 public:
  std::string name;
  std::vector<ModelNode> nodes;  // parents before children
  std::vector<AnimationClip> clips;

  int FindNode(const std::string& nodeName) const;
  const AnimationClip* FindClip(const std::string& clipName) const;
};

// Largest model file accepted.
inline constexpr std::uintmax_t kMaxModelFileBytes = 64u << 20;

// Reads a .glb file; null with the reason in `error` when it is missing, too big, or malformed.
std::shared_ptr<const ModelAsset> LoadModelFile(const std::filesystem::path& file, std::string& error);
// The same from bytes in memory (tests, fuzzing).
std::shared_ptr<const ModelAsset> LoadModelBytes(const std::string& name, const std::vector<unsigned char>& bytes,
                                                 std::string& error);
// assets/models/<name>.glb, loaded once and shared; null (and one error line) on failure.
std::shared_ptr<const ModelAsset> LoadModel(const std::string& name);

}  // namespace wc
