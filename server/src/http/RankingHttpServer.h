#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "HttpLimits.h"
#include "RankingReply.h"
#include "RankingService.h"
#include "RequestLog.h"
#include "WebRoot.h"

namespace ranking {

// The service on HTTP or HTTPS: POST of a form to PATH, a form back. Event-driven, so idle and
// slow clients cost a socket and a small buffer each, never a thread; every request has to arrive
// whole within the request deadline, and what a client may make it hold is bounded by HttpLimits.
// Fetches and sends are answered on lanes of their own, so a fetch never waits for a hash.
class RankingHttpServer {
 public:
  static constexpr std::string_view PATH = "/ranking.php";
  static constexpr std::string_view FORM_MEDIA_TYPE = "application/x-www-form-urlencoded";
  static constexpr std::size_t MAX_BODY_BYTES = HttpLimits::DEFAULT_MAX_BODY_BYTES;
  static constexpr std::size_t KEEP_ALIVE_MAX_REQUESTS = 100;
  static constexpr int RETRY_AFTER_SECONDS = 60;
  static constexpr int BUSY_RETRY_AFTER_SECONDS = 1;
  static constexpr int PREFLIGHT_MAX_AGE_SECONDS = 600;

  struct TlsFiles {
    std::string certificate;
    std::string privateKey;
  };

  // Throws std::runtime_error when the TLS files cannot be used or the trusted proxy is no address.
  RankingHttpServer(RankingService& service, RequestLog& log, const std::optional<TlsFiles>& tls = std::nullopt,
                    const HttpLimits& limits = {});
  ~RankingHttpServer();
  RankingHttpServer(const RankingHttpServer&) = delete;
  RankingHttpServer& operator=(const RankingHttpServer&) = delete;

  // Binds (port 0: any free port) and serves on threads of its own; returns the bound port.
  // `stoppedOnItsOwn` runs if the listening socket fails without stop(). Throws when the address
  // cannot be bound.
  int start(const std::string& host, int port, std::function<void()> stoppedOnItsOwn = {});
  // Stops accepting at once and drops idle and half-read connections; replies under way are
  // finished within the stop grace, then whatever is left is dropped. `acceptingStopped` runs
  // right after the listening socket is closed (to turn away work still waiting elsewhere).
  // Returns when all is quiet. Idempotent.
  void stop(const std::function<void()>& acceptingStopped = {});

  // Connections open now, for tests and benchmarks.
  std::size_t openConnections() const;

  static int httpStatusOf(RankingReply::Outcome outcome);

  // Set before start(): the files served for every path but PATH (GET and HEAD), and the one origin
  // whose pages may call the service (answered with the CORS headers on PATH, preflight included).
  void serveFiles(const WebRoot* files);
  void allowOrigin(std::string origin);

  struct Core;

 private:
  std::unique_ptr<Core> core;
};

}  // namespace ranking
