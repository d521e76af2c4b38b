/*
 * Static shortcuts to the Engine in the current context; isPlaying only asks whether there is one,
 * and Context::Current throws when no context is bound.
 */
#include "engine/core/Application.h"

#include "engine/core/Context.h"
#include "engine/core/Engine.h"

namespace wc {

void Application::Quit() { Context::Current().Get<Engine>().RequestQuit(); }
bool Application::isPlaying() { return Context::HasInCurrent<Engine>(); }
bool Application::isHeadless() { return Context::Current().Get<Engine>().options().headless; }
void Application::NotifyPause(bool paused) { Context::Current().Get<Engine>().NotifyPause(paused); }

}  // namespace wc
