#pragma once
// A loaded value or the reason it could not be loaded. Loaders, decoders and parsers of outside data
// return it instead of throwing or filling an out-parameter beside a flag.
#include <optional>
#include <string>
#include <utility>

namespace engine {

template <typename T>
class LoadResult {
 public:
  static LoadResult Ok(T value) {
    LoadResult r;
    r.value_.emplace(std::move(value));
    return r;
  }
  static LoadResult Fail(std::string error) {
    LoadResult r;
    r.error_ = std::move(error);
    return r;
  }

  bool Ok() const { return value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  // Empty when the load worked.
  const std::string& Error() const { return error_; }
  T& Value() { return *value_; }
  const T& Value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

}  // namespace engine
