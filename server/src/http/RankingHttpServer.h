#pragma once
#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "RankingReply.h"
#include "RankingService.h"
#include "RequestLog.h"

namespace ranking {

// The service on HTTP or HTTPS: POST of a form to PATH, a form back. Everything else, and bodies
// that are too large or not a form, get the same refusal as a bad request.
class RankingHttpServer {
 public:
  static constexpr std::string_view PATH = "/ranking.php";
  static constexpr std::string_view FORM_MEDIA_TYPE = "application/x-www-form-urlencoded";
  static constexpr std::size_t MAX_BODY_BYTES = 8 * 1024;
  static constexpr std::size_t KEEP_ALIVE_MAX_REQUESTS = 100;
  static constexpr int RETRY_AFTER_SECONDS = 60;

  struct TlsFiles {
    std::string certificate;
    std::string privateKey;
  };

  // Throws std::runtime_error when the TLS files cannot be used.
  RankingHttpServer(RankingService& service, RequestLog& log, const std::optional<TlsFiles>& tls = std::nullopt);
  ~RankingHttpServer();
  RankingHttpServer(const RankingHttpServer&) = delete;
  RankingHttpServer& operator=(const RankingHttpServer&) = delete;

  // Binds (port 0: any free port) and serves on a thread of its own; returns the bound port.
  // `stoppedOnItsOwn` runs on that thread if serving ends without stop(). Throws when the address
  // cannot be bound.
  int start(const std::string& host, int port, std::function<void()> stoppedOnItsOwn = {});
  // Stops accepting, lets requests under way finish, and returns when all is quiet. Idempotent.
  void stop();

  static int httpStatusOf(RankingReply::Outcome outcome);

 private:
  httplib::Server::HandlerResponse screen(const httplib::Request& request, httplib::Response& response);
  void handle(const httplib::Request& request, httplib::Response& response);
  void completeRefusal(const httplib::Request& request, httplib::Response& response);
  static bool isForm(const httplib::Request& request);
  static void setReply(httplib::Response& response, int status, const platform::FormFields& fields);

  RankingService& service;
  RequestLog& log;
  std::unique_ptr<httplib::Server> server;
  std::thread serving;
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> servingEnded{false};
};

}  // namespace ranking
