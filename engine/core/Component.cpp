/*
 * Forwards a component's requests to its owner and the runtime, so the component must already have
 * an owner.
 */
#include "engine/core/Component.h"

#include "engine/core/Runtime.h"

namespace engine {

Scene& Component::GetScene() const { return owner_->GetScene(); }
Runtime& Component::GetRuntime() const { return owner_->GetRuntime(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored before the runtime is told, so that it sees the new value.
  enabled_ = enabled;
  GetRuntime().ComponentEnabledChanged(*this);
}

TaskHandle Component::StartTask(Task task) {
  // Like an inactive object, a destroyed one runs nothing.
  if (!owner_->ActiveInHierarchy() || destroyPending_) return {};
  // Registered under this component, which is how StopAllTasks finds it.
  return GetRuntime().Tasks().Start(this, std::move(task));
}

void Component::StopTask(TaskHandle handle) { GetRuntime().Tasks().Stop(handle); }

void Component::StopAllTasks() { GetRuntime().Tasks().StopAll(this); }

}  // namespace engine
