#pragma once
// The offscreen display the render tests draw into, with the render components registered.
#include <memory>

#include "engine/core/Context.h"
#include "engine/platform/Display.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene_io/ComponentRegistry.h"

namespace wc::testing {

// Null where the machine has no offscreen GL (the test then skips).
inline std::unique_ptr<Display> OpenOffscreenDisplay() {
  RegisterRenderComponents(Context::Current().Get<ComponentRegistry>());
  DisplayOptions options;
  options.offscreen = true;
  return Display::Create(options);
}

}  // namespace wc::testing
