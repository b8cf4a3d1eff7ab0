// refused_thread_starts.cpp - makes the threads one thread tries to start fail to start: the test
// program's own pthread_create stands in front of the C library's (every thread the standard
// library starts comes through it) and passes the others on.
#include "support/refused_thread_starts.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>

namespace onlineupload::testing {
namespace {

thread_local bool refusing = false;

}  // namespace

RefusedThreadStarts::RefusedThreadStarts() { refusing = true; }

RefusedThreadStarts::~RefusedThreadStarts() { refusing = false; }

}  // namespace onlineupload::testing

// Visible to the shared libraries (the build hides symbols by default), so theirs binds here.
extern "C" __attribute__((visibility("default"))) int pthread_create(
    pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*), void* argument) {
  if (onlineupload::testing::refusing) return EAGAIN;
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  return next(thread, attributes, body, argument);
}
