#include <emscripten/emscripten.h>

#include "engine/render/GlApi.h"

namespace wc::gl {
namespace {

// Module.wcVideos holds the page's video elements by id (engine/video/web/BrowserVideoDecoder.cpp). An element
// has a picture from HAVE_CURRENT_DATA (2) on.
EM_JS(int, wc_upload_external_image, (unsigned image), {
  var element = Module['wcVideos'] && Module['wcVideos'][image];
  if (!element || element.readyState < 2) return 0;
  GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, element);
  return 1;
});

}  // namespace

bool UploadExternalImage(std::uint32_t image) { return wc_upload_external_image(image) != 0; }

}  // namespace wc::gl
