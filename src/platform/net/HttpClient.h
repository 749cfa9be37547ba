#pragma once

namespace platform {

// Form-encoded HTTP POST on a worker thread; replies are handed back to the frame thread.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
};

}  // namespace platform
