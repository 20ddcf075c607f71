#include "ai/AIDebugDraw.h"

#include "ai/BaseAIControl.h"
#include "engine/core/Runtime.h"

namespace Zavrin {

namespace {
AIDebugDraw& View() {
  static AIDebugDraw view;
  return view;
}
}  // namespace

bool AIDebugDraw::Enabled() { return engine::Debug::HasDrawer(View()); }

void AIDebugDraw::SetEnabled(bool on) {
  if (on) {
    engine::Debug::AddDrawer(View());
  } else {
    engine::Debug::RemoveDrawer(View());
  }
}

void AIDebugDraw::DrawDebug() {
  const engine::Runtime* runtime = engine::Runtime::Current();
  if (!runtime) return;
  drivers_.clear();
  runtime->FindObjectsOfType(drivers_);
  // A driver that gave up (no path, no config) has nothing to show.
  for (const BaseAIControl* driver : drivers_)
    if (driver->Enabled()) driver->DrawDebug();
}

}  // namespace Zavrin
