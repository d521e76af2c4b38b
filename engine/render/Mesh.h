#pragma once
// Triangle meshes on the CPU: what models and primitives produce and what the renderer uploads. Triangles are
// wound clockwise seen from their front, in the world's left-handed axes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"

namespace wc {

class Mesh {
 public:
  std::string name;
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;   // empty, or one per position
  std::vector<Color> colors;      // empty, or one per position
  std::vector<Vector2> uvs;       // empty, or one per position
  std::vector<std::uint32_t> indices;

  // Unique per mesh, so GPU copies can be cached by it.
  std::uint64_t id() const { return id_; }
  // Bumps on MarkChanged: a renderer re-uploads.
  std::uint64_t version() const { return version_; }
  void MarkChanged() { ++version_; }

  Bounds ComputeBounds() const;
  // Face normals, each triangle's vertices made its own (the faceted low-poly look).
  void Facet();
  // Checks that every array matches the positions and every index is in range; the reason when not.
  std::string Validate() const;

  Mesh();

 private:
  std::uint64_t id_;
  std::uint64_t version_ = 0;
};

// Built-in shapes a scene names by string: "Cube", "Sphere", "Quad", "Plane", "Cylinder", "Cone", "WaterPlane".
// The same name gives the same shared mesh; unknown names give null.
std::shared_ptr<const Mesh> BuiltinMesh(const std::string& name);

}  // namespace wc
