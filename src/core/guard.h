// guard.h - keeps exceptions from crossing the public boundary.
#pragma once

#include <exception>
#include <utility>

namespace onlineupload {

// Runs body and returns its result, or failure when it throws.
template <typename Result, typename Body>
Result Guarded(Result failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return failure;
  }
}

// The same for operations without a result.
template <typename Body>
void Guarded(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
  }
}

}  // namespace onlineupload
