#pragma once
#include <map>

#include "platform/net/HttpClient.h"

namespace platform {

// HTTP through the browser's fetch. The browser checks certificates and applies its own same-origin
// rules; a reply over the size limit, a network error, a time-out or a non-2xx status ends the request
// as failed. Replies wait in the page until deliverCompletions() collects them on the frame.
class FetchHttpClient final : public HttpClient {
 public:
  static constexpr long TOTAL_TIMEOUT_MS = 15000;
  static constexpr std::size_t MAX_REPLY_BYTES = 64 * 1024;

  explicit FetchHttpClient(long totalTimeoutMs = TOTAL_TIMEOUT_MS);

  bool hasNetworkAccess(const std::string& url) override;
  std::optional<std::string> postForm(const std::string& url, const std::string& body, Completion done) override;
  void deliverCompletions() override;

 private:
  long totalTimeoutMs;
  int nextRequest = 1;
  std::map<int, Completion> underWay;
};

}  // namespace platform
