#pragma once
#include <exception>
#include <future>
#include <type_traits>
#include <utility>

namespace platform {

// Starts work that must not hold the frame, answering through a future. Natively it runs on a thread
// of its own. A page has no threads: the work runs before this returns and the future is ready at
// once, so callers keep one path; they present the frame first that must be seen meanwhile.
template <class Job>
std::future<std::invoke_result_t<Job>> startInBackground(Job&& job) {
#ifdef __EMSCRIPTEN__
  std::promise<std::invoke_result_t<Job>> answer;
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Job>>) {
      job();
      answer.set_value();
    } else {
      answer.set_value(job());
    }
  } catch (...) {
    answer.set_exception(std::current_exception());
  }
  return answer.get_future();
#else
  return std::async(std::launch::async, std::forward<Job>(job));
#endif
}

}  // namespace platform
