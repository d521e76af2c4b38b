#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace wc {

float Time::time() { return static_cast<float>(Engine::Current().time()); }
float Time::deltaTime() { return Engine::Current().deltaTime(); }
float Time::fixedDeltaTime() { return Engine::Current().fixedDeltaTime(); }
void Time::SetFixedDeltaTime(float s) { Engine::Current().SetFixedDeltaTime(s); }
float Time::fixedTime() { return static_cast<float>(Engine::Current().fixedTime()); }
int Time::frameCount() { return Engine::Current().frameCount(); }
double Time::realtimeSinceStartup() { return Engine::Current().realtimeSinceStartup(); }
float Time::timeScale() { return Engine::Current().timeScale(); }
void Time::SetTimeScale(float s) { Engine::Current().SetTimeScale(s); }

}  // namespace wc
