#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// Base of components of which one live instance is wanted per scene. The first to be created
// registers; later ones lose their component at once. Derived classes set up in AwakeSingleton.
template <typename T>
class Singleton : public engine::Component {
 public:
  bool dontDestroyOnLoad = false;

  // The registered instance, or null. Never creates one.
  static T* Instance() { return _Instance.Get(); }

  void OnCreate() override {
    if (_Instance) {
      // A duplicate: only the component goes, its object and the rest stay.
      GetRuntime().Destroy(Owner().template GetComponent<T>());
      return;
    }
    _Instance = static_cast<T*>(this);
    if (dontDestroyOnLoad) GetRuntime().DontDestroyOnLoad(Owner());
    AwakeSingleton();
  }

  virtual void AwakeSingleton() {}

  // For the derived type's field list.
  template <typename D>
  static void DescribeSingleton(engine::TypeBuilder<D>& t) {
    t.Field("dontDestroyOnLoad", static_cast<bool D::*>(&Singleton::dontDestroyOnLoad));
  }

 private:
  // Nothing clears it: a destroyed instance tests as empty, so the next scene's first one registers.
  static inline engine::Ref<T> _Instance;
};

}  // namespace Zavrin
