#pragma once
// Keeps the running tasks and resumes each at the point of the loop it waits for. Tasks are owned
// here; a component only holds handles.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Task.h"

namespace engine {

class Component;

class TaskScheduler {
 public:
  TaskScheduler() = default;
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // Runs the task until its first wait, then keeps it. Returns an empty handle if it ended at once.
  TaskHandle Start(Component* owner, Task task);
  void Stop(TaskHandle handle);
  void StopAll(const Component* owner);
  void StopEverything();
  bool IsRunning(TaskHandle handle) const;
  size_t RunningCount() const;

  // Loop points.
  void ResumeAfterPhysicsStep();
  void ResumeFrame(uint64_t frame, double gameTime, double realTime);
  void ResumeEndOfFrame();

  // Used by the awaitables.
  void SetWait(uint32_t entry, std::coroutine_handle<> resume, TaskWait wait, double value,
               const std::function<bool()>* condition, TaskHandle other);
  bool SetWaitForTask(uint32_t entry, std::coroutine_handle<> resume, TaskHandle other);
  void MarkDone(uint32_t entry);

 private:
  struct Entry {
    Task::Handle root;
    std::coroutine_handle<> resume;
    Component* owner = nullptr;
    const std::function<bool()>* condition = nullptr;
    double until = 0;
    uint64_t frame = 0;
    TaskHandle other;
    uint32_t generation = 1;
    TaskWait wait = TaskWait::None;
    bool alive = false;
    bool running = false;
    bool stopPending = false;
    bool done = false;
  };

  void Resume(uint32_t index);
  void Destroy(uint32_t index);
  template <typename Ready>
  void ResumeWhere(Ready ready);

  std::vector<Entry> entries_;
  std::vector<uint32_t> free_;
  uint64_t frame_ = 0;
  double gameTime_ = 0;
  double realTime_ = 0;
  size_t running_ = 0;
};

}  // namespace engine
