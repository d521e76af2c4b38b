/*
 * Sets the headline's wording and colour once at start from the stored result; without a text
 * element it silently does nothing.
 */
#include "game/result/ResultHeadline.h"

#include "game/foundation/PersistedValues.h"

namespace wc {

void ResultHeadline::Start() {
  ui::Text* text = _text.Get();
  if (!text) return;
  const bool success = ResultState::Value();
  text->SetText(success ? successText : failureText);
  text->color = success ? successColor : failureColor;
}

}  // namespace wc
