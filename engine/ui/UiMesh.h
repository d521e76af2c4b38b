#pragma once
// Quads a graphic produces in its own local units, before the UI maps them to the screen.
#include <vector>

#include "engine/ui/Rect.h"
#include "engine/ui/UiDrawList.h"

namespace wc::ui {

struct UiMesh {
  std::vector<UiQuad> quads;

  // `uv` uses the stored-image convention of UiDrawList: (0,0) top-left.
  void AddRect(const Rect& r, Color c, UiTextureRef tex = {}, Rect uv = {0, 0, 1, 1}) {
    UiQuad q;
    q.texture = tex;
    q.v[0] = {{r.xMin(), r.yMin()}, {uv.xMin(), uv.yMax()}, c};
    q.v[1] = {{r.xMax(), r.yMin()}, {uv.xMax(), uv.yMax()}, c};
    q.v[2] = {{r.xMax(), r.yMax()}, {uv.xMax(), uv.yMin()}, c};
    q.v[3] = {{r.xMin(), r.yMax()}, {uv.xMin(), uv.yMin()}, c};
    quads.push_back(q);
  }
  void AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c, UiTextureRef tex = {}) {
    UiQuad q;
    q.texture = tex;
    q.v[0] = a;
    q.v[1] = b;
    q.v[2] = c;
    q.v[3] = c;
    quads.push_back(q);
  }
  void Clear() { quads.clear(); }
};

}  // namespace wc::ui
