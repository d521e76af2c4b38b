/*
 * Puts a mesh renderer in the render lists while it is enabled, and fills its mesh and material
 * from scene fields. OnEnable keeps the registration in drawn_, and OnDisable resets it to leave.
 * A setter that meets an unknown mesh or a refused texture path throws FieldError before it
 * changes the renderer.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Context.h"
#include "engine/render/RenderScene.h"

namespace wc {

void MeshRenderer::OnEnable() { drawn_ = Context::Current().Get<RenderScene>().Add(*this); }
void MeshRenderer::OnDisable() { drawn_.Reset(); }

bool MeshRenderer::SetBuiltinMesh(const std::string& name) {
  auto m = BuiltinMesh(name);
  if (!m) return false;
  mesh_ = std::move(m);
  meshName_ = name;
  return true;
}

void MeshRenderer::Fields(FieldTable<MeshRenderer>& t) {
  t.Setter<std::string>("mesh", [](MeshRenderer& r, std::string name) {
    if (!r.SetBuiltinMesh(name)) {
      throw FieldError("unknown mesh \"" + name + "\" (one of Cube, Sphere, Quad, Plane, Cylinder, Cone, WaterPlane)");
    }
  });
  t.Setter<Color>("color", [](MeshRenderer& r, Color c) { r.material.baseColor = c; });
  t.Setter<std::string>("texture", [](MeshRenderer& r, std::string s) {
    // Two dots anywhere are refused, so "rock..png" fails just as "../rock.png" does; an empty
    // name passes.
    if (s.find("..") != std::string::npos || (!s.empty() && s[0] == '/'))
      throw FieldError("a texture is named by a path inside assets/textures");
    r.material.texture = std::move(s);
  });
  t.Setter<bool>("vertexColors", [](MeshRenderer& r, bool v) { r.material.vertexColors = v; });
  t.Setter<Shading>("shading", [](MeshRenderer& r, Shading s) { r.material.shading = s; });
  t.Setter<bool>("transparent", [](MeshRenderer& r, bool v) { r.material.transparent = v; });
}

}  // namespace wc
