/*
 * Keeps the lists of things to draw as raw pointers, which own nothing. Each Add goes through
 * Join, which checks that the item is not listed yet, appends it and returns a Registration that
 * takes it out again.
 */
#include "engine/render/RenderScene.h"

#include <algorithm>

#include "engine/core/Check.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldDrawable.h"

namespace wc {

template <class T>
Registration RenderScene::Join(std::vector<T*>& list, T& item) {
  WC_CHECK_MAIN_THREAD("Joining the render lists");
  WC_CHECK(std::find(list.begin(), list.end(), &item) == list.end(),
           item.TypeName() + " on '" + item.gameObject().name + "' joined the render lists twice");
  list.push_back(&item);
  // The callback holds references to list and item, so both must outlive the Registration.
  return Registration([&list, &item] {
    WC_CHECK_MAIN_THREAD("Leaving the render lists");
    std::erase(list, &item);
  });
}

Registration RenderScene::Add(Camera& camera) { return Join(cameras_, camera); }
Registration RenderScene::Add(MeshRenderer& renderer) { return Join(renderers_, renderer); }
Registration RenderScene::Add(Light& light) { return Join(lights_, light); }
Registration RenderScene::Add(WorldDrawable& drawable) { return Join(drawables_, drawable); }

}  // namespace wc
