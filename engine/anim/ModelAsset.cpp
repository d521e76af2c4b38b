/*
 * Loads binary glTF files into shared, read-only model assets and samples their animation
 * channels. LoadModel looks in a cache, LoadModelFile reads the bytes, LoadModelBytes checks and
 * parses them, and Convert builds the nodes, mesh parts and clips. Conversion also mirrors x and
 * puts parents before children, an order that code building the hierarchy can rely on. Errors
 * inside the conversion are thrown, and LoadModelBytes turns them into a null result with a text.
 */
#include "engine/anim/ModelAsset.h"

#include <tiny_gltf.h>

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace wc {
namespace {

// Mirrors x: glTF is right-handed, the world is left-handed.
Vector3 MirrorPoint(Vector3 v) { return {-v.x, v.y, v.z}; }
// Mirroring x keeps turns about x and reverses those about y and z: a quarter turn about y, (0,
// 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707). Normalizing also evens out rounding in the
// file's values.
Quaternion MirrorRotation(Quaternion q) { return Quaternion{q.x, -q.y, -q.z, q.w}.normalized(); }

// Thrown from any depth of the conversion; LoadModelBytes catches it and passes the message on.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bytes per component; 0 marks a type that ReadAccessor refuses.
int ComponentSize(int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
  }
}

// Components per element; matrix types fall to 0 and are refused, as nothing here reads them.
int ComponentCount(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    default: return 0;
  }
}

// Reads any accessor into floats (normalized integers become 0..1), checking every byte it touches.
std::vector<float> ReadAccessor(const tinygltf::Model& m, int index, int wantComponents, const char* what) {
  // Every index taken from the file is checked before use, along the chain from accessor to buffer
  // view to buffer.
  if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size())
    throw LoadError(std::string(what) + ": no such accessor");
  const auto& a = m.accessors[static_cast<std::size_t>(index)];
  int comps = ComponentCount(a.type);
  int size = ComponentSize(a.componentType);
  if (comps == 0 || size == 0) throw LoadError(std::string(what) + ": unsupported accessor type");
  // Three components are accepted where four are wanted, which lets RGB colours stand in for RGBA;
  // the fourth is filled in below.
  if (wantComponents > 0 && comps != wantComponents && !(wantComponents == 4 && comps == 3))
    throw LoadError(std::string(what) + ": wrong number of components");
  if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m.bufferViews.size())
    throw LoadError(std::string(what) + ": accessor without data");
  const auto& view = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= m.buffers.size())
    throw LoadError(std::string(what) + ": buffer view without a buffer");
  const auto& buffer = m.buffers[static_cast<std::size_t>(view.buffer)].data;
  std::size_t elementBytes = static_cast<std::size_t>(comps) * static_cast<std::size_t>(size);
  // A stride of 0 means the elements are packed tightly, so the step is the element size itself.
  std::size_t stride = view.byteStride ? view.byteStride : elementBytes;
  if (stride < elementBytes) throw LoadError(std::string(what) + ": stride shorter than an element");
  std::size_t start = view.byteOffset + a.byteOffset;
  // Returning here keeps a.count - 1 below from wrapping around to a huge number.
  if (a.count == 0) return {};
  // The last element must end inside both the view and the buffer.
  std::size_t lastEnd = start + stride * (a.count - 1) + elementBytes;
  // The last element needs only its own bytes, not a full stride: four 12-byte elements at stride
  // 16 end at start + 16 * 3 + 12, which is start + 60. The first comparison notices a start
  // offset that wrapped around.
  if (start < view.byteOffset || lastEnd > view.byteOffset + view.byteLength || lastEnd > buffer.size() ||
      a.count > buffer.size())
    throw LoadError(std::string(what) + ": data runs past its buffer");
  std::vector<float> out;
  out.reserve(a.count * static_cast<std::size_t>(comps));
  for (std::size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = buffer.data() + start + i * stride;
    for (int c = 0; c < comps; ++c) {
      const unsigned char* q = p + c * size;
      float v = 0;
      switch (a.componentType) {
        // Values are copied out with memcpy because the file's offsets need not be aligned for the
        // type.
        case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, q, 4); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = a.normalized ? *q / 255.0f : *q; break;
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
          auto s = static_cast<signed char>(*q);
          // Signed values have one more step below zero than above: -128 / 127 is about -1.008, so
          // the result is held at -1.
          v = a.normalized ? std::max(s / 127.0f, -1.0f) : s;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          std::uint16_t s;
          std::memcpy(&s, q, 2);
          v = a.normalized ? s / 65535.0f : s;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
          std::int16_t s;
          std::memcpy(&s, q, 2);
          v = a.normalized ? std::max(s / 32767.0f, -1.0f) : s;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
          std::uint32_t s;
          std::memcpy(&s, q, 4);
          v = static_cast<float>(s);
          break;
        }
      }
      // Rejecting NaN and infinity here keeps them out of positions, colours and key times alike;
      // sorting checks on key times would let NaN through.
      if (!std::isfinite(v)) throw LoadError(std::string(what) + ": a value is not a finite number");
      out.push_back(v);
    }
    // Colour (0.2, 0.4, 0.6) becomes (0.2, 0.4, 0.6, 1), fully opaque.
    if (wantComponents == 4 && comps == 3) out.push_back(1.0f);
  }
  return out;
}

// Reads indices through the float reader. The type is tested first because ReadAccessor would also
// accept signed and float data, and at() throws on a bad index, which LoadModelBytes catches like
// any other load error.
std::vector<std::uint32_t> ReadIndices(const tinygltf::Model& m, int index) {
  const auto& a = m.accessors.at(static_cast<std::size_t>(index));
  if (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
      a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
      a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
    throw LoadError("indices: not unsigned integers");
  // Indices above 2^24 would not survive the float read; no model of this game comes near that.
  auto f = ReadAccessor(m, index, 1, "indices");
  std::vector<std::uint32_t> out(f.size());
  for (std::size_t i = 0; i < f.size(); ++i) out[i] = static_cast<std::uint32_t>(f[i]);
  return out;
}

Color MaterialColor(const tinygltf::Model& m, int material, bool& transparent) {
  transparent = false;
  // A primitive without a material has index -1 and is drawn opaque white.
  if (material < 0 || static_cast<std::size_t>(material) >= m.materials.size()) return Color::white();
  const auto& mat = m.materials[static_cast<std::size_t>(material)];
  const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
  Color c = f.size() == 4 ? Color{static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                                  static_cast<float>(f[3])}
                          : Color::white();
  // Only the BLEND mode counts as transparent here; cut-out materials stay opaque.
  transparent = mat.alphaMode == "BLEND";
  return c;
}

// Builds one mesh from one primitive. Positions are required and set the vertex count n; every
// other attribute must supply exactly n entries. Normals, texture coordinates, colours and indices
// are optional, each with its own fallback or left empty.
ModelPart ReadPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& prim, const std::string& name) {
  if (prim.mode != TINYGLTF_MODE_TRIANGLES) throw LoadError("mesh \"" + name + "\": only triangle lists are drawn");
  auto pos = prim.attributes.find("POSITION");
  if (pos == prim.attributes.end()) throw LoadError("mesh \"" + name + "\": no positions");
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  auto p = ReadAccessor(m, pos->second, 3, "positions");
  std::size_t n = p.size() / 3;
  for (std::size_t i = 0; i < n; ++i) mesh->positions.push_back(MirrorPoint({p[i * 3], p[i * 3 + 1], p[i * 3 + 2]}));
  if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end()) {
    auto v = ReadAccessor(m, it->second, 3, "normals");
    if (v.size() != p.size()) throw LoadError("mesh \"" + name + "\": normals do not match the positions");
    // Normals are mirrored like the positions, or lighting would come from the wrong side in x.
    for (std::size_t i = 0; i < n; ++i) mesh->normals.push_back(MirrorPoint({v[i * 3], v[i * 3 + 1], v[i * 3 + 2]}));
  }
  if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end()) {
    auto v = ReadAccessor(m, it->second, 2, "texture coordinates");
    if (v.size() != n * 2) throw LoadError("mesh \"" + name + "\": texture coordinates do not match the positions");
    for (std::size_t i = 0; i < n; ++i) mesh->uvs.push_back({v[i * 2], v[i * 2 + 1]});
  }
  bool transparent = false;
  Color base = MaterialColor(m, prim.material, transparent);
  if (auto it = prim.attributes.find("COLOR_0"); it != prim.attributes.end()) {
    auto v = ReadAccessor(m, it->second, 4, "colours");
    if (v.size() != n * 4) throw LoadError("mesh \"" + name + "\": colours do not match the positions");
    // Vertex colours are multiplied by the material's base colour, so the material's colour is
    // already in the mesh.
    for (std::size_t i = 0; i < n; ++i) mesh->colors.push_back(Color{v[i * 4], v[i * 4 + 1], v[i * 4 + 2], v[i * 4 + 3]} * base);
  } else {
    // Without vertex colours each vertex gets the base colour, so the colour list always has n
    // entries.
    mesh->colors.assign(n, base);
  }
  if (prim.indices >= 0) {
    mesh->indices = ReadIndices(m, prim.indices);
  } else {
    // Without indices the vertices are taken in order, three to a triangle: 0, 1, 2, then 3, 4, 5.
    for (std::size_t i = 0; i < n; ++i) mesh->indices.push_back(static_cast<std::uint32_t>(i));
  }
  // Mirroring turned every triangle over; turn them back so fronts stay fronts.
  for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) std::swap(mesh->indices[i + 1], mesh->indices[i + 2]);
  // Validation comes after the winding swap and before Facet, so Facet only gets a mesh that
  // passed.
  std::string problem = mesh->Validate();
  if (!problem.empty()) throw LoadError("mesh \"" + name + "\": " + problem);
  if (mesh->normals.empty()) mesh->Facet();
  // A base alpha below 1 makes the part transparent even when the material's mode is not BLEND.
  return {mesh, transparent || base.a < 1.0f};
}

// Converts meshes first, then nodes, then clips: nodes copy the finished parts, and clips need the
// map from glTF node numbers to asset node numbers that the node walk fills.
std::shared_ptr<ModelAsset> Convert(const std::string& name, const tinygltf::Model& m) {
  auto asset = std::make_shared<ModelAsset>();
  asset->name = name;
  // Meshes once each, shared by every node that uses them.
  std::vector<std::vector<ModelPart>> meshes;
  for (const auto& mesh : m.meshes) {
    std::vector<ModelPart> parts;
    for (const auto& prim : mesh.primitives) parts.push_back(ReadPrimitive(m, prim, mesh.name));
    meshes.push_back(std::move(parts));
  }
  std::vector<int> roots;
  // An unset default scene is negative, and the first scene is used instead.
  int sceneIndex = m.defaultScene >= 0 ? m.defaultScene : 0;
  if (static_cast<std::size_t>(sceneIndex) < m.scenes.size()) {
    roots = m.scenes[static_cast<std::size_t>(sceneIndex)].nodes;
  } else {
    // No scene: every node that is nobody's child is a root.
    std::set<int> children;
    for (const auto& node : m.nodes)
      for (int c : node.children) children.insert(c);
    for (int i = 0; i < static_cast<int>(m.nodes.size()); ++i)
      if (!children.count(i)) roots.push_back(i);
  }
  std::map<int, int> remap;  // glTF node -> asset node
  std::vector<std::pair<int, int>> stack;  // (glTF node, asset parent)
  // Roots and children are pushed in reverse so that they come off the stack in file order. Node 3
  // with children 1 and 0 gives the asset order 3, 1, 0, so remap holds 3 to 0, 1 to 1 and 0 to 2.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, -1});
  while (!stack.empty()) {
    auto [g, parent] = stack.back();
    stack.pop_back();
    if (g < 0 || static_cast<std::size_t>(g) >= m.nodes.size()) throw LoadError("a node index is out of range");
    // This also stops a cycle: a node that is its own descendant would otherwise be walked
    // forever.
    if (remap.count(g)) throw LoadError("node " + std::to_string(g) + " appears twice in the hierarchy");
    const auto& src = m.nodes[static_cast<std::size_t>(g)];
    ModelNode node;
    // Nameless nodes are called after their glTF number, so node 7 becomes "Node7".
    node.name = src.name.empty() ? "Node" + std::to_string(g) : src.name;
    node.parent = parent;
    // Clips replace translation, rotation and scale one by one, which a single matrix does not
    // offer.
    if (!src.matrix.empty()) throw LoadError("node \"" + node.name + "\": matrices are not supported, use TRS");
    if (src.translation.size() == 3)
      node.translation = MirrorPoint({static_cast<float>(src.translation[0]), static_cast<float>(src.translation[1]),
                                      static_cast<float>(src.translation[2])});
    if (src.rotation.size() == 4)
      node.rotation = MirrorRotation({static_cast<float>(src.rotation[0]), static_cast<float>(src.rotation[1]),
                                      static_cast<float>(src.rotation[2]), static_cast<float>(src.rotation[3])});
    if (src.scale.size() == 3)
      node.scale = {static_cast<float>(src.scale[0]), static_cast<float>(src.scale[1]), static_cast<float>(src.scale[2])};
    if (src.mesh >= 0) {
      if (static_cast<std::size_t>(src.mesh) >= meshes.size()) throw LoadError("node \"" + node.name + "\": no such mesh");
      node.parts = meshes[static_cast<std::size_t>(src.mesh)];
    }
    // The index is taken before the push, so it is this node's own place; its children, pushed
    // next, carry it as their parent and always land later in the list.
    int index = static_cast<int>(asset->nodes.size());
    remap[g] = index;
    asset->nodes.push_back(std::move(node));
    for (auto c = src.children.rbegin(); c != src.children.rend(); ++c) stack.push_back({*c, index});
  }

  for (const auto& anim : m.animations) {
    AnimationClip clip;
    clip.name = anim.name.empty() ? "Clip" + std::to_string(asset->clips.size()) : anim.name;
    // Looping is read from a custom "loop" property on the animation; when it is missing or not a
    // boolean, the clip keeps its default.
    if (anim.extras.IsObject() && anim.extras.Has("loop") && anim.extras.Get("loop").IsBool())
      clip.loop = anim.extras.Get("loop").Get<bool>();
    for (const auto& ch : anim.channels) {
      auto target = remap.find(ch.target_node);
      if (target == remap.end()) continue;  // a node outside the shown scene
      if (ch.sampler < 0 || static_cast<std::size_t>(ch.sampler) >= anim.samplers.size())
        throw LoadError("animation \"" + clip.name + "\": no such sampler");
      const auto& sampler = anim.samplers[static_cast<std::size_t>(ch.sampler)];
      AnimationChannel c;
      c.node = target->second;
      if (ch.target_path == "translation") c.path = AnimationChannel::Path::Translation;
      else if (ch.target_path == "rotation") c.path = AnimationChannel::Path::Rotation;
      else if (ch.target_path == "scale") c.path = AnimationChannel::Path::Scale;
      else continue;  // morph weights: rigid parts have none
      // Cubic spline samplers store tangents beside each value, which the one-value-per-key layout
      // here cannot hold, so they are refused.
      if (sampler.interpolation == "STEP") c.interpolation = AnimationChannel::Interpolation::Step;
      else if (sampler.interpolation == "LINEAR" || sampler.interpolation.empty())
        c.interpolation = AnimationChannel::Interpolation::Linear;
      else throw LoadError("animation \"" + clip.name + "\": only STEP and LINEAR keys are supported");
      c.times = ReadAccessor(m, sampler.input, 1, "key times");
      int comps = c.path == AnimationChannel::Path::Rotation ? 4 : 3;
      auto v = ReadAccessor(m, sampler.output, comps, "key values");
      if (c.times.empty() || v.size() != c.times.size() * static_cast<std::size_t>(comps))
        throw LoadError("animation \"" + clip.name + "\": key times and values do not match");
      // Sample searches the times by bisection, which needs them sorted. Equal neighbours are
      // allowed and make a sudden jump.
      for (std::size_t i = 1; i < c.times.size(); ++i)
        if (c.times[i] < c.times[i - 1]) throw LoadError("animation \"" + clip.name + "\": key times go backwards");
      for (std::size_t i = 0; i < c.times.size(); ++i) {
        const float* k = &v[i * static_cast<std::size_t>(comps)];
        if (c.path == AnimationChannel::Path::Rotation) {
          // Keys are mirrored just like the nodes' own translations and rotations, so animated and
          // rest poses share one space.
          Quaternion q = MirrorRotation({k[0], k[1], k[2], k[3]});
          c.values.push_back(q);
        } else if (c.path == AnimationChannel::Path::Translation) {
          Vector3 t = MirrorPoint({k[0], k[1], k[2]});
          c.values.push_back({t.x, t.y, t.z, 0});
        } else {
          // Scale has no handedness, so it is copied as it is; w is unused for translation and
          // scale.
          c.values.push_back({k[0], k[1], k[2], 0});
        }
      }
      // The clip lasts as long as its longest channel: last keys at 0.8 and 1.2 raise the length
      // to 1.2, and the shorter channel holds its last value.
      clip.length = std::max(clip.length, c.times.back());
      clip.channels.push_back(std::move(c));
    }
    asset->clips.push_back(std::move(clip));
  }
  return asset;
}

}  // namespace

// Gives a channel's value at a time. Before the first key and after the last the end values hold,
// so time is not wrapped here; the caller does that for looping clips.
Quaternion AnimationClip::Sample(const AnimationChannel& c, float time) {
  if (c.values.empty()) return {};
  if (time <= c.times.front() || c.values.size() == 1) return c.values.front();
  if (time >= c.times.back()) return c.values.back();
  // Finds the first key later than time, so hi is at least 1 and lo is the key at or before it.
  // With keys at 0, 0.5 and 1, time 0.5 gives hi 2 and lo 1. Of several keys at the same time, the
  // last one wins.
  auto it = std::upper_bound(c.times.begin(), c.times.end(), time);
  std::size_t hi = static_cast<std::size_t>(it - c.times.begin());
  std::size_t lo = hi - 1;
  if (c.interpolation == AnimationChannel::Interpolation::Step) return c.values[lo];
  float span = c.times[hi] - c.times[lo];
  // Between keys at 0.5 and 1, time 0.6 gives t = 0.1 / 0.5 = 0.2.
  float t = span > 0 ? (time - c.times[lo]) / span : 0;
  const Quaternion& a = c.values[lo];
  const Quaternion& b = c.values[hi];
  // Rotations are interpolated along the arc, which keeps them at unit length; the componentwise
  // blend below would not.
  if (c.path == AnimationChannel::Path::Rotation) return Quaternion::Slerp(a, b, t);
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 0};
}

// When names repeat, the first node in asset order is returned; -1 means no match.
int ModelAsset::FindNode(const std::string& nodeName) const {
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].name == nodeName) return static_cast<int>(i);
  return -1;
}

// The pointer leads into this asset's clip list, so the caller must keep the asset alive while
// using it.
const AnimationClip* ModelAsset::FindClip(const std::string& clipName) const {
  for (const auto& c : clips)
    if (c.name == clipName) return &c;
  return nullptr;
}

std::shared_ptr<const ModelAsset> LoadModelBytes(const std::string& name, const std::vector<unsigned char>& bytes,
                                                 std::string& error) {
  if (bytes.size() > kMaxModelFileBytes) {
    error = "the file is larger than " + std::to_string(kMaxModelFileBytes >> 20) + " MB";
    return nullptr;
  }
  // A binary glTF begins with a 12-byte header and an 8-byte chunk header, hence at least 20
  // bytes. The total length sits at offset 8, after the magic and the version.
  if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) {
    error = "not a binary glTF file";
    return nullptr;
  }
  // The header's own length must agree with the bytes, or tinygltf would read past them.
  std::uint32_t declared = 0;
  std::memcpy(&declared, bytes.data() + 8, 4);
  if (declared > bytes.size()) {
    error = "the file is cut short";
    return nullptr;
  }
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(
      [](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
        // Reporting success without decoding lets a model with embedded images load while their
        // pixels are ignored.
        return true;  // textures come from assets/textures, not from inside models
      },
      nullptr);
  tinygltf::Model model;
  std::string err, warn;
  bool ok = false;
  try {
    ok = loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()));
  } catch (const std::exception& e) {
    // An exception from the parser is treated like a reported failure; ok is still false.
    err = e.what();
  }
  if (!ok) {
    error = err.empty() ? "malformed glTF" : err;
    return nullptr;
  }
  try {
    // Both LoadError and standard exceptions, such as a failed at(), end up as the error text.
    return Convert(name, model);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

std::shared_ptr<const ModelAsset> LoadModelFile(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = "cannot read " + file.string();
    return nullptr;
  }
  // The size is tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxModelFileBytes) {
    error = file.string() + " is larger than " + std::to_string(kMaxModelFileBytes >> 20) + " MB";
    return nullptr;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  // A file that could not be opened also ends here, because reading from a failed stream fails.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    error = "cannot read " + file.string();
    return nullptr;
  }
  auto asset = LoadModelBytes(file.stem().string(), bytes, error);
  if (!asset) error = file.string() + ": " + error;
  return asset;
}

// Returns the shared asset for a name, loading it on first use. The cache holds its own reference,
// so an asset stays loaded until the program ends and later changes to the file are not seen.
std::shared_ptr<const ModelAsset> LoadModel(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const ModelAsset>> cache;
  // Held during the load as well, so two threads asking for the same model do not read it twice;
  // requests for other models wait meanwhile.
  std::lock_guard lock(mutex);
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::shared_ptr<const ModelAsset> asset;
  // The name becomes part of a file path, so it must be a plain name without slashes or "..".
  bool safeName = !name.empty() && name.find("..") == std::string::npos && name.find('/') == std::string::npos &&
                  name.find('\\') == std::string::npos;
  if (!safeName) {
    Log::Error("Model \"" + name + "\" is not a model name");
  } else {
    std::string error;
    asset = LoadModelFile(Assets::Path("models") / (name + ".glb"), error);
    if (!asset) Log::Error("Model \"" + name + "\" cannot be loaded: " + error);
  }
  // Failures are remembered too, so a broken model logs once.
  cache[name] = asset;
  return asset;
}

}  // namespace wc
