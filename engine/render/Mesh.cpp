/*
 * Builds the built-in shapes and gives meshes their bounds, flat shading and consistency check.
 * BuiltinMesh picks a maker by name; the maker feeds triangles through ShapeBuilder, which fixes
 * their winding, then Facet computes the normals from that winding, so the turning must come
 * first. The finished mesh is cached and shared as const. Validate is for the renderer, which
 * calls it before copying a mesh's arrays to the GPU.
 */
#include "engine/render/Mesh.h"

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

namespace wc {
namespace {

// Atomic, so meshes may be constructed on several threads without sharing an id; the renderer keys
// its GPU buffers by it. Facet's temporary mesh uses up an id too, so ids can have gaps.
std::atomic<std::uint64_t> gNextMeshId{1};

// Collects triangles for the built-in shapes, each turned so that its face looks away from `center`
// (every built-in shape is convex), then facets the result.
class ShapeBuilder {
 public:
  explicit ShapeBuilder(Mesh& mesh) : mesh_(mesh) {}
  void Triangle(Vector3 a, Vector3 b, Vector3 c, Vector3 center, Vector2 ua = {}, Vector2 ub = {}, Vector2 uc = {}) {
    Vector3 n = Vector3::Cross(b - a, c - a);
    Vector3 centroid = (a + b + c) / 3.0f;
    // A normal pointing towards the centre means the corners run the wrong way round. With the
    // centre at the origin, (0,0,1), (0,1,1), (1,0,1) gives the normal (0,0,-1) and a dot product
    // of -1, so b and c swap, and their texture coordinates must swap with them.
    if (Vector3::Dot(n, centroid - center) < 0) {
      std::swap(b, c);
      std::swap(ub, uc);
    }
    Add(a, ua);
    Add(b, ub);
    Add(c, uc);
  }
  // A flat quad given counter-clockwise when seen from its front normal.
  void FacingQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 front, Vector2 ua, Vector2 ub, Vector2 uc,
                  Vector2 ud) {
    // A flat quad has no inside, so a centre is invented one `front` behind it; Triangle then
    // turns both halves towards `front`.
    Vector3 center = (a + b + c + d) / 4.0f - front;
    Triangle(a, b, c, center, ua, ub, uc);
    Triangle(a, c, d, center, ua, uc, ud);
  }

 private:
  void Add(Vector3 p, Vector2 uv) {
    // The index is taken before the push, so it names the new vertex. Corners are not shared
    // between triangles.
    mesh_.indices.push_back(static_cast<std::uint32_t>(mesh_.positions.size()));
    mesh_.positions.push_back(p);
    mesh_.uvs.push_back(uv);
  }
  Mesh& mesh_;
};

std::shared_ptr<Mesh> MakeCube() {
  auto m = std::make_shared<Mesh>();
  ShapeBuilder b(*m);
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      Vector3 n = axes[axis] * sign;
      // The half-length edges make a cube of side 1 around the origin. For axis 0 and sign 1 the
      // face centre is (0.5, 0, 0), with u along y and v along z.
      Vector3 u = axes[(axis + 1) % 3] * 0.5f;
      Vector3 v = axes[(axis + 2) % 3] * 0.5f;
      Vector3 c = n * 0.5f;
      b.FacingQuad(c - u - v, c + u - v, c + u + v, c - u + v, n, {0, 1}, {1, 1}, {1, 0}, {0, 0});
    }
  }
  return m;
}

std::shared_ptr<Mesh> MakeSphere(int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  ShapeBuilder b(*m);
  auto point = [&](int s, int r) {
    float theta = 2 * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
    float phi = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
    return Vector3{0.5f * std::sin(phi) * std::cos(theta), 0.5f * std::cos(phi), 0.5f * std::sin(phi) * std::sin(theta)};
  };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      Vector3 a = point(s, r), bb = point(s + 1, r), c = point(s + 1, r + 1), d = point(s, r + 1);
      // At the first ring a and bb meet at the pole, and at the last c and d do, so one triangle
      // of each such cell would have no area and is left out. 12 segments and 8 rings give 12 * 14
      // = 168 triangles.
      if (r != 0) b.Triangle(a, bb, c, {});
      if (r != rings - 1) b.Triangle(a, c, d, {});
    }
  }
  return m;
}

// Unit radius 0.5, height 2 like the usual engine cylinder; `topRadius` 0 makes a cone.
std::shared_ptr<Mesh> MakeCylinder(int segments, float topRadius) {
  auto m = std::make_shared<Mesh>();
  ShapeBuilder b(*m);
  Vector3 top{0, 1, 0}, bottom{0, -1, 0};
  for (int s = 0; s < segments; ++s) {
    float t0 = 2 * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
    float t1 = 2 * Mathf::PI * static_cast<float>(s + 1) / static_cast<float>(segments);
    Vector3 b0{0.5f * std::cos(t0), -1, 0.5f * std::sin(t0)}, b1{0.5f * std::cos(t1), -1, 0.5f * std::sin(t1)};
    Vector3 u0{topRadius * std::cos(t0), 1, topRadius * std::sin(t0)}, u1{topRadius * std::cos(t1), 1, topRadius * std::sin(t1)};
    b.Triangle(b0, b1, u1, {});
    // With topRadius 0, u0 and u1 are both the apex: the triangle above already covers the side,
    // and these two would have no area.
    if (topRadius > 0) {
      b.Triangle(b0, u1, u0, {});
      b.Triangle(top, u0, u1, {0, -1, 0});
    }
    b.Triangle(bottom, b0, b1, {0, 1, 0});
  }
  return m;
}

// Flat grid in the xz plane facing +y, `size` across, cut into cells so a vertex shader can bend it.
std::shared_ptr<Mesh> MakeGrid(float size, int cellsX, int cellsZ) {
  auto m = std::make_shared<Mesh>();
  ShapeBuilder b(*m);
  for (int z = 0; z < cellsZ; ++z) {
    for (int x = 0; x < cellsX; ++x) {
      // Size 10 with one cell runs from -5 to 5. A cell's x1 comes from the same expression as its
      // neighbour's x0, so no cracks open between them.
      float x0 = (static_cast<float>(x) / static_cast<float>(cellsX) - 0.5f) * size;
      float x1 = (static_cast<float>(x + 1) / static_cast<float>(cellsX) - 0.5f) * size;
      float z0 = (static_cast<float>(z) / static_cast<float>(cellsZ) - 0.5f) * size;
      float z1 = (static_cast<float>(z + 1) / static_cast<float>(cellsZ) - 0.5f) * size;
      Vector2 ua{static_cast<float>(x) / static_cast<float>(cellsX), 1 - static_cast<float>(z) / static_cast<float>(cellsZ)};
      Vector2 uc{static_cast<float>(x + 1) / static_cast<float>(cellsX), 1 - static_cast<float>(z + 1) / static_cast<float>(cellsZ)};
      b.FacingQuad({x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, {0, 1, 0}, ua, {uc.x, ua.y}, uc, {ua.x, uc.y});
    }
  }
  return m;
}

std::shared_ptr<Mesh> MakeQuad() {
  auto m = std::make_shared<Mesh>();
  ShapeBuilder b(*m);
  // Faces -z: towards a camera that looks along +z.
  b.FacingQuad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 1}, {1, 1}, {1, 0},
               {0, 0});
  return m;
}

}  // namespace

Mesh::Mesh() : id_(gNextMeshId++) {}

Bounds Mesh::ComputeBounds() const {
  if (positions.empty()) return {};
  Vector3 lo = positions[0], hi = positions[0];
  for (const Vector3& p : positions) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  // Centre and half size: corners at -1 and 3 on an axis give 1 and 2.
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// Gives each triangle three vertices of its own with one shared normal, so 4 vertices and 6
// indices become 6 and 6. Old normals are replaced, colours or uvs whose count differs from the
// positions are dropped, and triangles with an index out of range are skipped.
void Mesh::Facet() {
  Mesh out;
  bool hasColors = colors.size() == positions.size() && !colors.empty();
  bool hasUvs = uvs.size() == positions.size() && !uvs.empty();
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    std::uint32_t t[3] = {indices[i], indices[i + 1], indices[i + 2]};
    if (t[0] >= positions.size() || t[1] >= positions.size() || t[2] >= positions.size()) continue;
    Vector3 n = Vector3::Cross(positions[t[1]] - positions[t[0]], positions[t[2]] - positions[t[0]]).normalized();
    for (std::uint32_t v : t) {
      out.indices.push_back(static_cast<std::uint32_t>(out.positions.size()));
      out.positions.push_back(positions[v]);
      out.normals.push_back(n);
      if (hasColors) out.colors.push_back(colors[v]);
      if (hasUvs) out.uvs.push_back(uvs[v]);
    }
  }
  positions = std::move(out.positions);
  normals = std::move(out.normals);
  colors = std::move(out.colors);
  uvs = std::move(out.uvs);
  indices = std::move(out.indices);
  // The renderer's Upload keeps its buffers while version() is unchanged, so new arrays have to be
  // announced.
  MarkChanged();
}

// An empty result means the mesh is consistent. Normals, colours and uvs may each be absent, but
// when present need one entry per position.
std::string Mesh::Validate() const {
  std::size_t n = positions.size();
  if (!normals.empty() && normals.size() != n) return "normals do not match the positions";
  if (!colors.empty() && colors.size() != n) return "colours do not match the positions";
  if (!uvs.empty() && uvs.size() != n) return "texture coordinates do not match the positions";
  if (indices.size() % 3 != 0) return "the index count is not a multiple of 3";
  for (std::uint32_t i : indices) {
    // Upload also relies on this when it narrows indices to 16 bits for up to 65535 vertices.
    if (i >= n) return "an index is out of range";
  }
  return {};
}

std::shared_ptr<const Mesh> BuiltinMesh(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const Mesh>> cache;
  // Held while building too, so two threads asking for the same name get one mesh. An unknown name
  // returns null and is not cached.
  std::lock_guard lock(mutex);
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::shared_ptr<Mesh> m;
  if (name == "Cube") m = MakeCube();
  else if (name == "Sphere") m = MakeSphere(12, 8);
  else if (name == "Quad") m = MakeQuad();
  else if (name == "Plane") m = MakeGrid(10, 1, 1);
  else if (name == "Cylinder") m = MakeCylinder(12, 0.5f);
  else if (name == "Cone") m = MakeCylinder(12, 0.0f);
  else if (name == "WaterPlane") m = MakeGrid(1, 48, 12);
  else return nullptr;
  m->name = name;
  m->Facet();
  // Stored only once named and faceted, since callers share it from here on. The cache's reference
  // keeps the mesh alive after callers drop theirs.
  cache[name] = m;
  return m;
}

}  // namespace wc
