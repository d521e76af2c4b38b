/*
 * Forwards each clock call to the Engine in the current Context, looked up anew on every call, so
 * nothing is cached here. Each call assumes an Engine is there. Two readings are cast to float,
 * which past 131072 s can only step by 1/64 s.
 */
#include "engine/core/Time.h"

#include "engine/core/Context.h"
#include "engine/core/Engine.h"

namespace wc {

float Time::time() { return static_cast<float>(Context::Current().Get<Engine>().time()); }
float Time::deltaTime() { return Context::Current().Get<Engine>().deltaTime(); }
float Time::fixedDeltaTime() { return Context::Current().Get<Engine>().fixedDeltaTime(); }
void Time::SetFixedDeltaTime(float s) { Context::Current().Get<Engine>().SetFixedDeltaTime(s); }
float Time::fixedTime() { return static_cast<float>(Context::Current().Get<Engine>().fixedTime()); }
int Time::frameCount() { return Context::Current().Get<Engine>().frameCount(); }
double Time::realtimeSinceStartup() { return Context::Current().Get<Engine>().realtimeSinceStartup(); }
float Time::timeScale() { return Context::Current().Get<Engine>().timeScale(); }
void Time::SetTimeScale(float s) { Context::Current().Get<Engine>().SetTimeScale(s); }

}  // namespace wc
