/*
 * Runs coroutine tasks to their next wait and resumes them when that wait is over. Start gives a
 * task a slot and runs it at once; each awaitable then records its wait in the slot through
 * SetWait, and the Resume passes scan the slots for waits that have ended. A nested task shares
 * its root's slot, so the slot holds both the root frame to destroy and the innermost frame to
 * resume. Ended slots are reused, with a generation number telling old handles from new ones.
 */
#include "engine/core/TaskScheduler.h"

#include <cstddef>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// --- Task ------------------------------------------------------------------------------------------

namespace {

// Coroutine frames by size class (64-byte steps up to 2 KiB); bigger ones go straight to the heap.
// Kept per thread, as tasks never leave the thread that made them. Under AddressSanitizer every
// frame is a fresh allocation, so a use after the end of a task is still caught.
class FramePool {
 public:
  static constexpr std::size_t kStep = 64;
  static constexpr std::size_t kClasses = 32;

  ~FramePool() {
    for (auto& list : free_)
      for (void* block : list) ::operator delete(block);
  }
  void* Take(std::size_t size) {
    const std::size_t c = Class(size);
    if (kPooling && c < kClasses && !free_[c].empty()) {
      void* block = free_[c].back();
      free_[c].pop_back();
      return block;
    }
    // The block gets the full size of its class, so any later frame of that class fits it. A
    // 65-byte frame is class 1 and takes 128 bytes; 2048 bytes is class 31, the last pooled one.
    return ::operator new(c < kClasses ? (c + 1) * kStep : size);
  }
  // The size must be the one passed to Take, since it alone decides which list the block joins.
  void Give(void* block, std::size_t size) {
    const std::size_t c = Class(size);
    if (kPooling && c < kClasses) {
      free_[c].push_back(block);  // grows only while more tasks run at once than ever before
      return;
    }
    ::operator delete(block);
  }

 private:
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kPooling = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  static constexpr bool kPooling = false;
#else
  static constexpr bool kPooling = true;
#endif
#else
  static constexpr bool kPooling = true;
#endif
  static std::size_t Class(std::size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }
  std::vector<void*> free_[kClasses];
};

FramePool& Frames() {
  thread_local FramePool pool;
  return pool;
}

}  // namespace

void* Task::promise_type::operator new(std::size_t size) { return Frames().Take(size); }

void Task::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  Frames().Give(frame, size);
}

Task& Task::operator=(Task&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Task::~Task() {
  if (handle_) handle_.destroy();
}

// A nested task hands control straight to its parent and leaves the slot alone; only a root marks
// it done. The no-op handle returns control to whoever called resume().
std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  p.done = true;
  if (p.continuation) return p.continuation;  // back into the task that awaited this one
  if (p.scheduler) p.scheduler->MarkDone(p.entry);
  return std::noop_coroutine();
}

// Nothing is rethrown, so the coroutine goes on to its final suspend: a root is marked done, and a
// nested task's parent carries on as after a normal end.
void Task::promise_type::unhandled_exception() noexcept {
  log::ErrorText("A task ended with an exception; it is stopped");
}

void detail::SetWait(TaskScheduler* scheduler, uint32_t entry, std::coroutine_handle<> resume, TaskWait wait,
                     double value, const std::function<bool()>* condition, TaskHandle other) {
  if (scheduler) scheduler->SetWait(entry, resume, wait, value, condition, other);
}

bool detail::SetWaitForTask(TaskScheduler* scheduler, uint32_t entry, std::coroutine_handle<> resume,
                            TaskHandle other) {
  return scheduler ? scheduler->SetWaitForTask(entry, resume, other) : false;
}

// --- TaskScheduler ---------------------------------------------------------------------------------

TaskScheduler::~TaskScheduler() { StopEverything(); }

TaskHandle TaskScheduler::Start(Component* owner, Task task) {
  if (!task.Valid()) return {};
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(entries_.size());
    entries_.push_back({});
  }
  Entry& e = entries_[index];
  e.root = task.Release();
  e.resume = e.root;
  e.owner = owner;
  e.wait = TaskWait::None;
  e.alive = true;
  e.done = false;
  e.stopPending = false;
  e.root.promise().scheduler = this;
  e.root.promise().entry = index;
  ++running_;
  // Taken before the first run, which may end the task and raise the slot's generation, or grow
  // the list and leave `e` dangling.
  const TaskHandle handle{index, e.generation};
  Resume(index);
  return IsRunning(handle) ? handle : TaskHandle{};
}

bool TaskScheduler::IsRunning(TaskHandle handle) const {
  if (!handle || handle.index >= entries_.size()) return false;
  const Entry& e = entries_[handle.index];
  return e.alive && e.generation == handle.generation && !e.done && !e.stopPending;
}

size_t TaskScheduler::RunningCount() const { return running_; }

void TaskScheduler::Stop(TaskHandle handle) {
  if (!IsRunning(handle)) return;
  Entry& e = entries_[handle.index];
  // Also true for a task that is further up the call stack, such as one whose newly started task
  // stops it.
  if (e.running) {
    e.stopPending = true;  // a task stopping itself: its frame goes once it suspends
  } else {
    Destroy(handle.index);
  }
}

void TaskScheduler::StopAll(const Component* owner) {
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    // Freed slots have a null owner too, so `alive` must be tested as well.
    if (!e.alive || e.owner != owner) continue;
    if (e.running) {
      e.stopPending = true;
    } else {
      Destroy(i);
    }
  }
}

void TaskScheduler::StopEverything() {
  for (uint32_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].alive) Destroy(i);
}

void TaskScheduler::SetWait(uint32_t entry, std::coroutine_handle<> resume, TaskWait wait, double value,
                            const std::function<bool()>* condition, TaskHandle other) {
  Entry& e = entries_[entry];
  e.resume = resume;
  e.wait = wait;
  // Only the pointer is kept. The function lives in the awaiter inside the suspended frame, so it
  // lasts as long as the wait.
  e.condition = condition;
  e.other = other;
  e.frame = Time::FrameCount();
  switch (wait) {
    case TaskWait::Seconds:
      // At game time 12.0 a wait of 0.5 gives 12.5; the first later frame at or past that resumes
      // the task.
      e.until = Time::GameTime() + value;
      break;
    case TaskWait::SecondsRealtime:
      e.until = Time::RealtimeSinceStartup() + value;
      break;
    default:
      e.until = 0;
  }
}

bool TaskScheduler::SetWaitForTask(uint32_t entry, std::coroutine_handle<> resume, TaskHandle other) {
  if (!IsRunning(other)) return false;
  SetWait(entry, resume, TaskWait::Task, 0, nullptr, other);
  return true;
}

// Only sets a flag, because the task's resume() call is still on the stack; Resume destroys the
// frame once it returns.
void TaskScheduler::MarkDone(uint32_t entry) { entries_[entry].done = true; }

void TaskScheduler::Resume(uint32_t index) {
  {
    Entry& e = entries_[index];
    e.running = true;
    // Cleared before resuming, as the task may record its next wait during the call.
    e.wait = TaskWait::None;
    std::coroutine_handle<> h = e.resume;
    h.resume();
  }
  // The task may have started others: the list may have moved.
  Entry& e = entries_[index];
  e.running = false;
  if (e.done || e.stopPending) Destroy(index);
}

// The slot is fully released before the frame goes, because destructors of the task's locals may
// call back into the scheduler. Raising the generation makes old handles stale: {3, 1} no longer
// matches once slot 3 is at 2. Zero is skipped, as it means no task.
void TaskScheduler::Destroy(uint32_t index) {
  Entry& e = entries_[index];
  if (!e.alive) return;
  Task::Handle root = e.root;
  e.alive = false;
  e.root = {};
  e.resume = {};
  e.owner = nullptr;
  e.condition = nullptr;
  if (++e.generation == 0) e.generation = 1;
  free_.push_back(index);
  --running_;
  // Destroying the root frame also destroys any nested task it holds.
  if (root) root.destroy();
}

template <typename Ready>
void TaskScheduler::ResumeWhere(Ready ready) {
  const size_t count = entries_.size();  // tasks started now wait for the next pass
  for (uint32_t i = 0; i < count; ++i) {
    Entry& e = entries_[i];
    if (!e.alive || e.running || e.done || e.stopPending) continue;
    // `e` must not be used after this, since the resumed task may grow the list.
    if (ready(e)) Resume(i);
  }
}

void TaskScheduler::ResumeAfterPhysicsStep() {
  ResumeWhere([](const Entry& e) { return e.wait == TaskWait::NextPhysicsStep; });
}

void TaskScheduler::ResumeFrame(uint64_t frame, double gameTime, double realTime) {
  frame_ = frame;
  gameTime_ = gameTime;
  realTime_ = realTime;
  ResumeWhere([this](const Entry& e) {
    // A wait begun in this frame completes in a later one at the earliest.
    if (e.frame >= frame_) return false;
    switch (e.wait) {
      case TaskWait::NextFrame:
        return true;
      case TaskWait::Seconds:
        return gameTime_ >= e.until;
      case TaskWait::SecondsRealtime:
        return realTime_ >= e.until;
      case TaskWait::Condition:
        return !e.condition || !*e.condition || (*e.condition)();
      // Slots run in index order: if slot 2 ends in this pass, a task in slot 5 waiting for it
      // resumes in the same pass, while the reverse takes until the next frame.
      case TaskWait::Task:
        return !IsRunning(e.other);
      default:
        return false;
    }
  });
}

// There is no frame check here, so a wait begun earlier in the same frame ends at this call.
void TaskScheduler::ResumeEndOfFrame() {
  ResumeWhere([](const Entry& e) { return e.wait == TaskWait::EndOfFrame; });
}

}  // namespace engine
