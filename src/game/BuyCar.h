#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"

// The shop of the car selection: cars 5..8 cost score, and their buttons only work once bought.
class BuyCar : public engine::Component {
 public:
  engine::Ref<engine::Button> Button5, Button6, Button7, Button8;
  engine::Ref<engine::SceneObject> Lock5, Lock6, Lock7, Lock8;

  void OnStart() override { CheckBuy(); }

  // Unlocks the buttons of the cars bought so far and shows the locks of the others.
  void CheckBuy();

  void Buy5() { Buy(5); }
  void Buy6() { Buy(6); }
  void Buy7() { Buy(7); }
  void Buy8() { Buy(8); }
  // Spends the car's price from "score" and marks it bought. Not enough score does nothing; a car
  // already bought is not charged a second time.
  void Buy(int carNumber);

  static void Describe(engine::TypeBuilder<BuyCar>& t) {
    t.Field("Button5", &BuyCar::Button5)
        .Field("Button6", &BuyCar::Button6)
        .Field("Button7", &BuyCar::Button7)
        .Field("Button8", &BuyCar::Button8)
        .Field("Lock5", &BuyCar::Lock5)
        .Field("Lock6", &BuyCar::Lock6)
        .Field("Lock7", &BuyCar::Lock7)
        .Field("Lock8", &BuyCar::Lock8);
  }
};
