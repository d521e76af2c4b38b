#include "engine/core/Application.h"

#include "engine/core/Engine.h"

namespace wc {

void Application::Quit() { Engine::Current().RequestQuit(); }
bool Application::isPlaying() { return Engine::HasCurrent(); }
bool Application::isHeadless() { return Engine::Current().options().headless; }
void Application::NotifyPause(bool paused) { Engine::Current().NotifyPause(paused); }

}  // namespace wc
