#pragma once
// The target strike's message: a text element whose text code sets.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/ui/Text.h"

namespace wc {

class PerfectText : public Behaviour {
 public:
  static void Fields(FieldTable<PerfectText>& t) { t.Field("_textMeshPro", &PerfectText::_textMeshPro); }

  std::string text() const { return _textMeshPro ? _textMeshPro->text() : std::string(); }
  void SetText(std::string value) {
    if (ui::Text* t = _textMeshPro.Get()) t->SetText(std::move(value));
  }

  Ref<ui::Text> _textMeshPro;
};

}  // namespace wc
