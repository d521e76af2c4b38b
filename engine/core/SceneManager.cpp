#include "engine/core/SceneManager.h"

#include "engine/core/Engine.h"

namespace wc {

void SceneManager::LoadScene(const std::string& name) { Engine::Current().RequestLoad(name); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  return Engine::Current().RequestLoadAsync(name);
}
Scene& SceneManager::GetActiveScene() { return Engine::Current().activeScene(); }
bool SceneManager::SceneExists(const std::string& name) {
  auto* source = Engine::Current().sceneSource();
  return source && source->Exists(name);
}
Event<Scene&>& SceneManager::sceneLoaded() { return Engine::Current().sceneLoaded(); }
void DontDestroyOnLoad(GameObject& object) { Engine::Current().MoveToPersistentScene(object); }

}  // namespace wc
