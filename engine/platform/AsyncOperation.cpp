/*
 * Ends an operation once, storing the outcome before the listeners are told.
 */
#include "engine/platform/AsyncOperation.h"

namespace engine {

void AsyncOperation::Finish(bool failed) {
  if (done_) return;
  failed_ = failed;
  done_ = true;
  progress_ = 1.0f;
  completed.Invoke();
}

}  // namespace engine
