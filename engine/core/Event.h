#pragma once
// A multicast callback list. Handlers run in subscription order. A handler may remove itself or
// others, or add new ones, while the list is being raised: a removed handler that has not run yet
// is skipped, and a handler added during the raise first runs on the next raise.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

struct EventHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  EventHandle Add(Handler handler) { return AddEntry(std::move(handler), nullptr, {}); }

  // Member-function subscription, removable by the same pair (the usual "+=" / "-=" of a method).
  template <typename C>
  EventHandle Add(C* target, void (C::*method)(Args...)) {
    return AddEntry([target, method](Args... args) { (target->*method)(args...); }, target, KeyOf(method));
  }

  void Remove(EventHandle handle) {
    for (auto& e : entries_)
      if (e.id == handle.id) Kill(e);
    Compact();
  }

  template <typename C>
  void Remove(C* target, void (C::*method)(Args...)) {
    const MethodKey key = KeyOf(method);
    // Like removing a delegate: the most recent matching subscription goes.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->id != 0 && it->target == target && it->key == key) {
        Kill(*it);
        break;
      }
    }
    Compact();
  }

  void Clear() {
    for (auto& e : entries_) Kill(e);
    Compact();
  }

  bool Empty() const {
    for (const auto& e : entries_)
      if (e.id != 0) return false;
    return true;
  }
  size_t Count() const {
    size_t n = 0;
    for (const auto& e : entries_) n += e.id != 0 ? 1 : 0;
    return n;
  }

  void Invoke(Args... args) {
    ++raising_;
    const size_t count = entries_.size();  // handlers added while raising wait for the next raise
    for (size_t i = 0; i < count; ++i) {
      if (entries_[i].id == 0) continue;
      // The handler lives on the heap, so it stays put if it adds entries (reallocating the list)
      // or removes itself; removed entries are only freed after the outermost raise.
      Handler* h = entries_[i].handler.get();
      (*h)(args...);
    }
    --raising_;
    Compact();
  }

 private:
  struct MethodKey {
    unsigned char bytes[2 * sizeof(void*)] = {};
    friend bool operator==(const MethodKey& a, const MethodKey& b) {
      return std::memcmp(a.bytes, b.bytes, sizeof(a.bytes)) == 0;
    }
  };
  struct Entry {
    uint64_t id;
    std::unique_ptr<Handler> handler;
    const void* target;
    MethodKey key;
  };

  template <typename M>
  static MethodKey KeyOf(M method) {
    static_assert(sizeof(M) <= sizeof(MethodKey::bytes));
    MethodKey k;
    std::memcpy(k.bytes, &method, sizeof(M));
    return k;
  }

  EventHandle AddEntry(Handler handler, const void* target, MethodKey key) {
    const uint64_t id = ++nextId_;
    entries_.push_back({id, std::make_unique<Handler>(std::move(handler)), target, key});
    return {id};
  }

  void Kill(Entry& e) {
    e.id = 0;
    if (raising_ == 0) e.handler.reset();
  }

  void Compact() {
    if (raising_ != 0) return;
    std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
  }

  std::vector<Entry> entries_;
  uint64_t nextId_ = 0;
  int raising_ = 0;
};

}  // namespace engine
