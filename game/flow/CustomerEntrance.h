#pragma once
// Times a title customer's walk-in so that the player sees it. When the scene opens under the transition
// overlay, the customer is placed far enough off screen, on the line it walks, that it comes into view just as
// the overlay uncovers the scene, and then walks `walkSeconds` in sight to its stop point; with no overlay it
// starts just outside the view. It sets the customer's position and `_duration` when the customer is woken,
// before the customer starts; the walk itself stays the customer's own.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene_io/FieldTable.h"
#include "game/flow/Customer.h"

namespace wc {

class CustomerEntrance : public Behaviour {
 public:
  static void Fields(FieldTable<CustomerEntrance>& t) {
    t.Field("_customer", &CustomerEntrance::_customer);
    t.Field("walkSeconds", &CustomerEntrance::walkSeconds);
    t.Field("revealLead", &CustomerEntrance::revealLead);
    t.Field("margin", &CustomerEntrance::margin);
  }

  void Awake() override;

  Ref<Customer> _customer;
  float walkSeconds = 1.5f;
  // Seconds before the overlay is hidden at which its uncovering shows the customer's path.
  float revealLead = 0.3f;
  // World units beyond the view's edge where the walk comes into sight (about half the customer's width).
  float margin = 0.5f;
};

}  // namespace wc
