#pragma once
// Which lifecycle hooks a component type overrides. Worked out from the type at compile time, so the
// loop calls a component only for the hooks it has: a component without PerFrame costs nothing per
// frame.
#include <cstdint>
#include <type_traits>

namespace engine {

class Component;
class Collider;
struct Collision;

enum HookBit : uint32_t {
  kHookPerFrame = 1u << 0,
  kHookLateFrame = 1u << 1,
  kHookPerPhysicsStep = 1u << 2,
  kHookApplicationFocus = 1u << 3,
  kHookCollision = 1u << 4,
  kHookTrigger = 1u << 5,
  kHookJointBreak = 1u << 6,
};

namespace detail {
// &T::Hook names the class that last declared the hook; it is Component itself unless T (or a base
// between) overrides it.
// Hook overrides must be public so that this can see them.
template <typename Sig, typename C>
constexpr bool Overrides(Sig C::*) {
  return !std::is_same_v<C, Component>;
}
}  // namespace detail

template <typename T>
constexpr uint32_t HookMaskOf();

}  // namespace engine
