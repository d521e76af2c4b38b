#pragma once
// What the page around the game hears from it (index.html hides its loading text on the first frame).
namespace wc::web {

void NoteFirstFrameDrawn();

}  // namespace wc::web
