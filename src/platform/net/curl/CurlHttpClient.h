#pragma once
#include <atomic>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/net/HttpClient.h"

namespace platform {

// HTTP through libcurl, one worker thread per request. Certificates are verified; a reply over the size
// limit, a transport error, a time-out or a non-2xx status ends the request as failed.
class CurlHttpClient final : public HttpClient {
 public:
  static constexpr long CONNECT_TIMEOUT_MS = 5000;
  static constexpr long TOTAL_TIMEOUT_MS = 15000;
  static constexpr std::size_t MAX_REPLY_BYTES = 64 * 1024;

  explicit CurlHttpClient(long connectTimeoutMs = CONNECT_TIMEOUT_MS, long totalTimeoutMs = TOTAL_TIMEOUT_MS);
  ~CurlHttpClient() override;

  bool hasNetworkAccess(const std::string& url) override;
  std::optional<std::string> postForm(const std::string& url, const std::string& body, Completion done) override;
  void deliverCompletions() override;

 private:
  struct Finished {
    Completion done;
    HttpReply reply;
  };
  void perform(const std::string& url, const std::string& body, Completion done);
  void reapWorkers();

  std::mutex lock;
  std::deque<Finished> finished;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::list<Worker> workers;
  std::atomic<bool> shuttingDown{false};
  long connectTimeout;
  long totalTimeout;
};

}  // namespace platform
