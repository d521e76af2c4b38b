#pragma once
// The OpenGL the renderer draws with: on the desktop libepoxy (OpenGL 3.3 core or OpenGL ES 3.0, resolved at run
// time), on the web the browser's WebGL 2 through emscripten's OpenGL ES 3.0 headers. Include this, never a GL
// header directly.
#include <cstdint>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace wc::gl {

#ifdef __EMSCRIPTEN__
// WebGL 2 is OpenGL ES 3.0 without program binaries and without waits on fences; the browser paces the frames.
inline constexpr bool kWebGl = true;
inline bool IsDesktop() { return false; }
inline int Version() { return 30; }
inline bool HasExtension(const char*) { return false; }
// Copies the page's picture `image` (a browser video element: engine/video/web) into the bound 2D texture;
// false while the page has no picture for it yet.
bool UploadExternalImage(std::uint32_t image);
#else
inline constexpr bool kWebGl = false;
inline bool IsDesktop() { return epoxy_is_desktop_gl(); }
// Major * 10 + minor.
inline int Version() { return epoxy_gl_version(); }
inline bool HasExtension(const char* name) { return epoxy_has_gl_extension(name); }
// Only a page holds pictures of its own.
inline bool UploadExternalImage(std::uint32_t) { return false; }
#endif

}  // namespace wc::gl
