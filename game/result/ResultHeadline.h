#pragma once
// The result scene's headline: one text for a caught fish, another for a lost level.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/ui/Text.h"

namespace wc {

class ResultHeadline : public Behaviour {
 public:
  static void Fields(FieldTable<ResultHeadline>& t) {
    t.Field("_text", &ResultHeadline::_text);
    t.Field("successText", &ResultHeadline::successText);
    t.Field("failureText", &ResultHeadline::failureText);
    t.Field("successColor", &ResultHeadline::successColor);
    t.Field("failureColor", &ResultHeadline::failureColor);
  }

  void Start() override;

  Ref<ui::Text> _text;
  std::string successText = "Great catch!";
  std::string failureText = "Not this one...";
  Color successColor{1.0f, 0.85f, 0.2f, 1};
  Color failureColor{0.75f, 0.8f, 0.9f, 1};
};

}  // namespace wc
