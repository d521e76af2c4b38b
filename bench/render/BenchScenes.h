/*
 * Builds the benchmark scene as one JSON text, which a caller hands to its test world under a
 * scene name. The fixed objects come from a literal, the fish are appended by a loop, and the
 * result is wrapped as the "objects" array. Nothing is random or kept between calls, so each call
 * gives the same text and captures can be compared.
 */
#pragma once
// The scene the frame benchmark draws: 12 swimming fish (two of each kind), a customer walking, the counter,
// the backdrop, the water band and the arm, seen by the game's camera.
#include <string>

namespace wc::bench {

inline std::string SceneWithTwelveFish() {
  const char* kinds[] = {"clown", "tuna", "puffer", "angel", "shark", "salmon"};
  std::string objects = R"(
    {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0.8, -9], "rotation": [6, 0, 0]},
     "components": [{"type": "Camera", "backgroundColor": "#8FD3F4"}]},
    {"name": "Sun", "transform": {"rotation": [40, -30, 0]}, "components": [{"type": "Light"}]},
    {"name": "Backdrop", "transform": {"position": [0, 1.2, 4]},
     "components": [{"type": "Model", "model": "backdrop"}]},
    {"name": "Counter", "transform": {"position": [0, 1.2, 1.4]},
     "components": [{"type": "Model", "model": "counter"}]},
    {"name": "Customer", "transform": {"position": [-0.4, 1.45, 2.3], "scale": [1.25, 1.25, 1.25]},
     "components": [{"type": "Model", "model": "customer_chef"}, {"type": "Animator", "defaultState": "Walk"}]},
    {"name": "Arm", "transform": {"position": [0.6, -1.75, -5.6], "rotation": [-12, -15, 0], "scale": [1.2, 1.2, 1.2]},
     "components": [{"type": "Model", "model": "arm"}]},
    {"name": "Water", "transform": {"position": [0, 0.3, 0]},
     "components": [{"type": "Model", "model": "water_band", "shading": "Water", "tint": [0.3, 0.7, 0.95, 0.3]}]})";
  // Six kinds over twelve fish: fish i and i + 6 share a kind and, both being odd or both even,
  // the same heading.
  for (int i = 0; i < 12; ++i) {
    float x = -2.4f + 0.45f * static_cast<float>(i);
    // 5 and 12 share no factor, so the twelve depths all differ, from -0.3 to -1.51, and
    // neighbours lie apart: fish 0, 1 and 2 get -0.3, -0.85 and -1.4.
    float y = -0.3f - 0.11f * static_cast<float>((i * 5) % 12);
    // The comma comes first because the text so far ends in a complete object.
    objects += ",\n{\"name\": \"Fish" + std::to_string(i) + "\", \"transform\": {\"position\": [" + std::to_string(x) +
               ", " + std::to_string(y) + ", 0], \"rotation\": [0, " + (i % 2 ? "180" : "0") +
               ", 0], \"scale\": [0.8, 0.8, 0.8]}, \"components\": [{\"type\": \"Model\", \"model\": \"fish_" +
               kinds[i % 6] + "\"}, {\"type\": \"Animator\", \"defaultState\": \"Swim\"}]}";
  }
  return "{\"objects\": [" + objects + "]}";
}

}  // namespace wc::bench
