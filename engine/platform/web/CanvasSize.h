#pragma once
// The page decides the canvas's box (index.html: the whole page in portrait, a portrait strip in landscape);
// the window follows that box in CSS pixels, and its drawing buffer holds devicePixelRatio pixels for each,
// through every resize and rotation.
struct SDL_Window;

namespace wc::web {

// Sizes `window` to its canvas now and after every resize of the page. One window per page.
void FollowCanvasBox(SDL_Window* window);

}  // namespace wc::web
