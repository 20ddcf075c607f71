#pragma once
// Counts the raises of an engine::Event and keeps their arguments, to assert on callbacks.
#include <tuple>
#include <vector>

#include "engine/core/Event.h"

namespace test {

template <typename... Args>
class EventWatcher {
 public:
  explicit EventWatcher(engine::Event<Args...>& event) : event_(event) {
    handle_ = event.Add([this](Args... args) { calls.emplace_back(args...); });
  }
  ~EventWatcher() { event_.Remove(handle_); }
  EventWatcher(const EventWatcher&) = delete;
  EventWatcher& operator=(const EventWatcher&) = delete;

  size_t Count() const { return calls.size(); }
  const std::tuple<std::decay_t<Args>...>& Last() const { return calls.back(); }

  std::vector<std::tuple<std::decay_t<Args>...>> calls;

 private:
  engine::Event<Args...>& event_;
  engine::EventHandle handle_;
};

}  // namespace test
