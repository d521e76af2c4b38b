/*
 * Defines compile-time constants only, with no state or code to run. The layer numbers are the
 * base: each mask is computed from the number of the same name, so renumbering a layer moves its
 * mask along. The layer name strings are tied to the numbers by nothing but matching member names
 * and must be kept in step by hand.
 */
#pragma once
// Names for the project's physics layers, tags, sorting layer and product settings, so code and scene files
// speak of them in the same terms. The game's logic relies on ATTACK_POINT, ATTACK_TARGET and DIED_TARGET.

namespace wc {

// These are indices to compare with a GameObject's layer, not masks. An index must stay below the
// bit width of int, because LayerMaskNo shifts by it. Numbers 3, 6 and 7 have no name here.
struct LayerNo {
  static constexpr int DEFAULT = 0;
  static constexpr int TRANSPARENT_FX = 1;
  static constexpr int IGNORE_RAYCAST = 2;
  static constexpr int WATER = 4;
  static constexpr int UI = 5;
  static constexpr int RAGDOLL = 8;
  // Fish::OnTriggerEnter ignores colliders on other layers.
  static constexpr int ATTACK_POINT = 9;
  static constexpr int ATTACK_TARGET = 10;
  // Fish::Die moves a struck fish to this layer.
  static constexpr int DIED_TARGET = 11;
  static constexpr int RENDER_AREA = 12;
  static constexpr int STICK = 13;
  static constexpr int RENDER_TEXTURE_TARGET = 14;
  static constexpr int MARKER = 15;
};

// The bit of each layer in a layer mask.
struct LayerMaskNo {
  // 1 << 0 is 1, so the default layer has a real bit and a mask of 0 selects no layer.
  static constexpr int DEFAULT = 1 << LayerNo::DEFAULT;
  static constexpr int TRANSPARENT_FX = 1 << LayerNo::TRANSPARENT_FX;
  static constexpr int IGNORE_RAYCAST = 1 << LayerNo::IGNORE_RAYCAST;
  static constexpr int WATER = 1 << LayerNo::WATER;
  static constexpr int UI = 1 << LayerNo::UI;
  static constexpr int RAGDOLL = 1 << LayerNo::RAGDOLL;
  // 1 << 9 is 512. Masks combine with a bitwise or: ATTACK_POINT | ATTACK_TARGET is 512 + 1024 =
  // 1536.
  static constexpr int ATTACK_POINT = 1 << LayerNo::ATTACK_POINT;
  static constexpr int ATTACK_TARGET = 1 << LayerNo::ATTACK_TARGET;
  static constexpr int DIED_TARGET = 1 << LayerNo::DIED_TARGET;
  static constexpr int RENDER_AREA = 1 << LayerNo::RENDER_AREA;
  static constexpr int STICK = 1 << LayerNo::STICK;
  static constexpr int RENDER_TEXTURE_TARGET = 1 << LayerNo::RENDER_TEXTURE_TARGET;
  static constexpr int MARKER = 1 << LayerNo::MARKER;
};

// Lookups by name need the exact spelling, including the space in "Ignore Raycast".
struct LayerName {
  static constexpr const char* DEFAULT = "Default";
  static constexpr const char* TRANSPARENT_FX = "TransparentFX";
  static constexpr const char* IGNORE_RAYCAST = "Ignore Raycast";
  static constexpr const char* WATER = "Water";
  static constexpr const char* UI = "UI";
  static constexpr const char* RAGDOLL = "Ragdoll";
  static constexpr const char* ATTACK_POINT = "AttackPoint";
  static constexpr const char* ATTACK_TARGET = "AttackTarget";
  static constexpr const char* DIED_TARGET = "DiedTarget";
  static constexpr const char* RENDER_AREA = "RenderArea";
  static constexpr const char* STICK = "Stick";
  static constexpr const char* RENDER_TEXTURE_TARGET = "RenderTextureTarget";
  static constexpr const char* MARKER = "Marker";
};

struct TagName {
  static constexpr const char* UNTAGGED = "Untagged";
  static constexpr const char* RESPAWN = "Respawn";
  static constexpr const char* FINISH = "Finish";
  static constexpr const char* EDITOR_ONLY = "EditorOnly";
  static constexpr const char* MAIN_CAMERA = "MainCamera";
  static constexpr const char* PLAYER = "Player";
  static constexpr const char* GAME_CONTROLLER = "GameController";
  static constexpr const char* FX_TEMPORAIRE = "FxTemporaire";
};

struct SortingLayerName {
  static constexpr const char* DEFAULT = "Default";
};

struct PlayerSettingsValue {
  static constexpr const char* PRODUCT_NAME = "Wendlecove";
  static constexpr const char* BUNDLE_VERSION = "0.0.4";
};

}  // namespace wc
