#pragma once
#include <functional>
#include <optional>
#include <string>

namespace platform {

// Why a started request brought no usable reply, in the few kinds a player can be told apart.
enum class HttpFailure {
  NONE,          // delivered
  UNREACHABLE,   // no connection to the service (refused, no route, name unknown, certificate refused)
  TIMED_OUT,     // connected or not, no complete answer within the time limits
  ERROR_STATUS,  // the service answered with a status outside 2xx
  UNREADABLE,    // an answer came that is not one the game can read (too long, malformed)
};

// What became of a request that was started.
struct HttpReply {
  bool delivered = false;  // a complete HTTP reply with status 2xx arrived within the limits
  long status = 0;         // HTTP status, 0 when none arrived
  std::string body;
  std::string error;       // the library's own account of the failure, for debug lines only
  HttpFailure failure = HttpFailure::NONE;
};

// Form-encoded HTTP POST on a worker thread. Replies are handed back to the frame thread: the
// completion runs inside deliverCompletions(), which the frame loop calls once a frame, so a frame
// never waits on the network.
class HttpClient {
 public:
  using Completion = std::function<void(const HttpReply&)>;
  virtual ~HttpClient() = default;

  // Whether the device can reach this address: an interface that is up and is not loopback, or an
  // address on loopback.
  virtual bool hasNetworkAccess(const std::string& url) = 0;

  // Starts a POST of a form-encoded body. Returns the reason when the request cannot be started
  // (then the completion never runs), nothing when it is under way.
  virtual std::optional<std::string> postForm(const std::string& url, const std::string& body, Completion done) = 0;

  // Runs the completions of requests that have ended since the last call (frame thread).
  virtual void deliverCompletions() = 0;
};

}  // namespace platform
