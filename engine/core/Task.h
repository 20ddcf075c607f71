#pragma once
// Resumable tasks: C++20 coroutines started on a component.
//
//   engine::Task Blink() {
//     while (true) {
//       lamp->SetOn(!lamp->On());
//       co_await engine::WaitForSeconds{0.5f};
//     }
//   }
//   StartTask(Blink());
//
// A task may await a time (scaled or real), the next frame, the next physics step, the end of the
// frame, a condition, another running task (by handle), or a nested Task, which runs inside it.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace engine {

class TaskScheduler;

struct TaskHandle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: no task
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(TaskHandle a, TaskHandle b) = default;
};

enum class TaskWait : uint8_t {
  None,
  Seconds,
  SecondsRealtime,
  NextFrame,
  NextPhysicsStep,
  EndOfFrame,
  Condition,
  Task
};

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    TaskScheduler* scheduler = nullptr;
    uint32_t entry = 0;
    std::coroutine_handle<> continuation;  // the task that awaits this nested one
    bool done = false;

    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() noexcept;
    // Frames come from a per-thread pool of recycled blocks, so starting a task in steady state (a
    // fade restarted on every change) allocates nothing once the pool has grown.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Task& operator=(Task&& other) noexcept;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task();

  bool Valid() const { return static_cast<bool>(handle_); }
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

  // Awaiting a Task runs it inside the awaiting one; the outer one resumes when it finishes.
  struct NestedAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
      child.promise().scheduler = parent.promise().scheduler;
      child.promise().entry = parent.promise().entry;
      child.promise().continuation = parent;
      return child;
    }
    void await_resume() const noexcept {}
  };
  NestedAwaiter operator co_await() & noexcept { return {handle_}; }
  NestedAwaiter operator co_await() && noexcept { return {handle_}; }

 private:
  Handle handle_;
};

namespace detail {
// Records what the awaiting task waits for; the scheduler resumes `resume` when it holds.
void SetWait(TaskScheduler* scheduler, uint32_t entry, std::coroutine_handle<> resume, TaskWait wait,
             double value, const std::function<bool()>* condition, TaskHandle other);

bool SetWaitForTask(TaskScheduler* scheduler, uint32_t entry, std::coroutine_handle<> resume,
                    TaskHandle other);

template <TaskWait W>
struct SimpleWait {
  double value = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const noexcept {
    SetWait(h.promise().scheduler, h.promise().entry, h, W, value, nullptr, {});
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Scaled game seconds: does not advance while the time scale is 0.
struct WaitForSeconds : detail::SimpleWait<TaskWait::Seconds> {
  explicit WaitForSeconds(double seconds) { value = seconds; }
};
struct WaitForSecondsRealtime : detail::SimpleWait<TaskWait::SecondsRealtime> {
  explicit WaitForSecondsRealtime(double seconds) { value = seconds; }
};
struct NextFrame : detail::SimpleWait<TaskWait::NextFrame> {};
struct NextPhysicsStep : detail::SimpleWait<TaskWait::NextPhysicsStep> {};
struct EndOfFrame : detail::SimpleWait<TaskWait::EndOfFrame> {};

// Resumes in the first frame (checked after the frame hooks) in which the condition holds.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition && condition(); }
  void await_suspend(Task::Handle h) const noexcept {
    detail::SetWait(h.promise().scheduler, h.promise().entry, h, TaskWait::Condition, 0, &condition, {});
  }
  void await_resume() const noexcept {}
};

// Resumes once another running task has finished or was stopped.
struct WaitForTask {
  TaskHandle task;
  bool await_ready() const noexcept { return !task; }
  // Does not suspend when the other task has already ended.
  bool await_suspend(Task::Handle h) const noexcept {
    return detail::SetWaitForTask(h.promise().scheduler, h.promise().entry, h, task);
  }
  void await_resume() const noexcept {}
};

}  // namespace engine
