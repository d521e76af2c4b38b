// The UI pass: the UI's draw list over the picture, in order, quads sharing a texture and clip drawn together.
#include <algorithm>
#include <cmath>

#include "engine/render/GlApi.h"
#include "engine/render/RendererImpl.h"

namespace wc {

void Renderer::Impl::UseUiPipeline(const Matrix4x4& viewProj) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  UseProgram(sprite.program);
  glUniformMatrix4fv(sprite.uViewProj, 1, GL_FALSE, viewProj.m);
  glActiveTexture(GL_TEXTURE0);
  BindVertexArray(spriteVao);
}

void Renderer::Impl::PrimeUiPipeline() {
  // One triangle with no area: it covers no pixel, but the driver builds everything a UI draw needs.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  UseUiPipeline(Matrix4x4::identity());
  UploadSprites(std::vector<SpriteGpuVertex>(3, SpriteGpuVertex{0, 0, 0, 0, 0, 1, 1, 1, 1}));
  BindTexture(whiteTexture);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDisable(GL_BLEND);
  BindVertexArray(0);
  glFlush();
}

void Renderer::Impl::DrawUi(const ui::UiDrawList& list, int fbWidth, int fbHeight) {
  PruneUiTextures();
  ForgetBindings();  // a deleted texture's name may come back for a new one
  if (list.quads.empty()) return;
  float sw = list.screenSize.x > 0 ? list.screenSize.x : static_cast<float>(fbWidth);
  float sh = list.screenSize.y > 0 ? list.screenSize.y : static_cast<float>(fbHeight);
  float sx = static_cast<float>(fbWidth) / sw, sy = static_cast<float>(fbHeight) / sh;
  Matrix4x4 ortho = Matrix4x4::Ortho(0, sw, 0, sh, -1, 1);
  // Consecutive quads with the same texture and clip draw together; order is kept. Every run's vertices go
  // up in one buffer upload.
  std::vector<UiRun>& runs = uiRuns;
  std::vector<SpriteGpuVertex>& gpu = uiVertices;
  runs.clear();
  gpu.clear();
  gpu.reserve(list.quads.size() * 6);
  std::size_t i = 0;
  while (i < list.quads.size()) {
    const ui::UiQuad& first = list.quads[i];
    auto start = static_cast<GLint>(gpu.size());
    std::size_t j = i;
    while (j < list.quads.size() && list.quads[j].texture == first.texture &&
           list.quads[j].scissor == first.scissor) {
      const ui::UiQuad& q = list.quads[j];
      for (int k : {0, 1, 2, 0, 2, 3}) {
        const ui::UiVertex& v = q.v[k];
        gpu.push_back({v.position.x, v.position.y, 0, v.uv.x, v.uv.y, v.color.r, v.color.g, v.color.b, v.color.a});
      }
      ++j;
    }
    runs.push_back({start, static_cast<GLsizei>(gpu.size()) - start, &first});
    i = j;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ScreenViewport(fbWidth, fbHeight, false);
  UseUiPipeline(ortho);
  UploadSprites(gpu);
  int scissor = -2;
  for (const UiRun& run : runs) {
    const ui::UiQuad& first = *run.quad;
    int want = first.scissor >= 0 && static_cast<std::size_t>(first.scissor) < list.scissors.size() ? first.scissor
                                                                                                  : -1;
    if (want != scissor) {
      if (want >= 0) {
        const ui::UiScissor& s = list.scissors[static_cast<std::size_t>(want)];
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewX + static_cast<GLint>(std::floor(s.x * sx)), viewY + static_cast<GLint>(std::floor(s.y * sy)),
                  static_cast<GLsizei>(std::max(0.0f, std::ceil(s.width * sx))),
                  static_cast<GLsizei>(std::max(0.0f, std::ceil(s.height * sy))));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      scissor = want;
    }
    BindTexture(UiTexture(first.texture));
    glDrawArrays(GL_TRIANGLES, run.first, run.count);
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(run.count / 3);
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

}  // namespace wc
