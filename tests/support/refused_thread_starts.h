// refused_thread_starts.h - makes the threads one thread tries to start fail to start, as when
// the system has none left to give.
#pragma once

namespace onlineupload::testing {

// While one lives, every thread the constructing thread tries to create fails with EAGAIN;
// threads other threads create start as usual. Not nestable.
class RefusedThreadStarts {
 public:
  RefusedThreadStarts();
  ~RefusedThreadStarts();
  RefusedThreadStarts(const RefusedThreadStarts&) = delete;
  RefusedThreadStarts& operator=(const RefusedThreadStarts&) = delete;
};

}  // namespace onlineupload::testing
