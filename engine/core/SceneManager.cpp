/*
 * Forwards scene requests to the Engine of the current Context and keeps no state of its own, so
 * each call needs a current Context that has an Engine.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Context.h"
#include "engine/core/Engine.h"

namespace wc {

void SceneManager::LoadScene(const std::string& name) { Context::Current().Get<Engine>().RequestLoad(name); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  return Context::Current().Get<Engine>().RequestLoadAsync(name);
}
Scene& SceneManager::GetActiveScene() { return Context::Current().Get<Engine>().activeScene(); }
bool SceneManager::SceneExists(const std::string& name) {
  auto* source = Context::Current().Get<Engine>().sceneSource();
  // Without a scene source no scene exists, so the answer is false rather than an error.
  return source && source->Exists(name);
}
Event<Scene&>& SceneManager::sceneLoaded() { return Context::Current().Get<Engine>().sceneLoaded(); }
void DontDestroyOnLoad(GameObject& object) { Context::Current().Get<Engine>().MoveToPersistentScene(object); }

}  // namespace wc
