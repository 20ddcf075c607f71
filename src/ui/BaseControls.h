#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "player/CarControllerInput.h"
#include "ui/ButtonCustom.h"

namespace Zavrin::UI {

// One touch scheme of the mobile panel. The panel calls Init once for every scheme, shown or not;
// switching schemes only shows and hides their objects.
class BaseControls : public engine::Component {
 public:
  CarControllerInput* UserInput() const { return userInput_.Get(); }
  virtual void Init(CarControllerInput* userInput) { userInput_ = userInput; }

  static void Describe(engine::TypeBuilder<BaseControls>&) {}

 protected:
  // The pedals, hand brake and boost every scheme has.
  void BindPedals(ButtonCustom* acceleration, ButtonCustom* brakeReverse, ButtonCustom* handBrake,
                  ButtonCustom* boost);

 private:
  engine::Ref<CarControllerInput> userInput_;
};

}  // namespace Zavrin::UI
