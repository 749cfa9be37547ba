#include "RankingHttpServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

#include "RankingRequestParser.h"

namespace ranking {

namespace {

std::string_view knownType(const platform::FormFields& fields) {
  for (const auto& [name, value] : fields) {
    if (name != "type") continue;
    if (value == RankingRequestParser::SEND_TYPE) return RankingRequestParser::SEND_TYPE;
    if (value == RankingRequestParser::FETCH_TYPE) return RankingRequestParser::FETCH_TYPE;
  }
  return {};
}

std::string_view successIn(const platform::FormFields& fields) {
  for (const auto& [name, value] : fields) {
    if (name == "success") return value;
  }
  return {};
}

}  // namespace

RankingHttpServer::RankingHttpServer(RankingService& service, RequestLog& log, const std::optional<TlsFiles>& tls)
    : service(service), log(log) {
  if (tls) {
    auto secure = std::make_unique<httplib::SSLServer>(tls->certificate.c_str(), tls->privateKey.c_str());
    if (!secure->is_valid()) {
      throw std::runtime_error("cannot use TLS certificate " + tls->certificate + " with key " + tls->privateKey);
    }
    server = std::move(secure);
  } else {
    server = std::make_unique<httplib::Server>();
  }
  server->set_payload_max_length(MAX_BODY_BYTES);
  server->set_keep_alive_max_count(KEEP_ALIVE_MAX_REQUESTS);
  // Replies are small and written in pieces; without this each one waits for a delayed ACK.
  server->set_tcp_nodelay(true);
  // Paths and methods are screened before the body is read, so nobody can make us read a body
  // we would throw away.
  server->set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) { return screen(request, response); });
  // The route is a regular expression; the screen above already allows this exact path only.
  server->Post("/ranking\\.php",
               [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); });
  server->set_error_handler(
      [this](const httplib::Request& request, httplib::Response& response) { completeRefusal(request, response); });
  server->set_exception_handler([this](const httplib::Request& request, httplib::Response& response,
                                       std::exception_ptr) {
    setReply(response, 500, {{"success", std::string(RankingReply::SUCCESS_ERROR)}});
    this->log.write({request.remote_addr, request.method, request.path, response.status, {},
                     RankingReply::SUCCESS_ERROR, "unexpected exception", std::nullopt});
  });
}

RankingHttpServer::~RankingHttpServer() { stop(); }

int RankingHttpServer::start(const std::string& host, int port, std::function<void()> stoppedOnItsOwn) {
  const int bound = port == 0 ? server->bind_to_any_port(host) : (server->bind_to_port(host, port) ? port : -1);
  if (bound <= 0) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
  serving = std::thread([this, stoppedOnItsOwn = std::move(stoppedOnItsOwn)] {
    if (!stopRequested) server->listen_after_bind();
    servingEnded = true;
    if (!stopRequested && stoppedOnItsOwn) stoppedOnItsOwn();
  });
  return bound;
}

void RankingHttpServer::stop() {
  stopRequested = true;
  if (!serving.joinable()) return;
  // The accept loop may not have begun yet, and a stop before it begins is lost: ask until it ends.
  static constexpr std::chrono::milliseconds RETRY{10};
  while (!servingEnded) {
    server->stop();
    std::this_thread::sleep_for(RETRY);
  }
  serving.join();
}

int RankingHttpServer::httpStatusOf(RankingReply::Outcome outcome) {
  switch (outcome) {
    case RankingReply::Outcome::ACCEPTED:
    case RankingReply::Outcome::PASSWORD_REFUSED:  // the game reads the reply only on success
      return 200;
    case RankingReply::Outcome::TOO_MANY_ATTEMPTS:
      return 429;
    case RankingReply::Outcome::INVALID:
      return 400;
    case RankingReply::Outcome::BUSY:
      return 503;
    case RankingReply::Outcome::FAILED:
      break;
  }
  return 500;
}

httplib::Server::HandlerResponse RankingHttpServer::screen(const httplib::Request& request,
                                                           httplib::Response& response) {
  if (request.path != PATH) {
    setReply(response, 404, {{"success", std::string(RankingReply::SUCCESS_INVALID)}});
  } else if (request.method != "POST") {
    response.set_header("Allow", "POST");
    setReply(response, 405, {{"success", std::string(RankingReply::SUCCESS_INVALID)}});
  } else {
    return httplib::Server::HandlerResponse::Unhandled;
  }
  log.write({request.remote_addr, request.method, request.path, response.status, {}, RankingReply::SUCCESS_INVALID,
             {}, std::nullopt});
  return httplib::Server::HandlerResponse::Handled;
}

void RankingHttpServer::handle(const httplib::Request& request, httplib::Response& response) {
  const auto started = std::chrono::steady_clock::now();
  const auto fields = isForm(request) ? platform::FormCodec::decode(request.body) : std::nullopt;
  const RankingReply reply =
      fields ? service.answer(*fields)
             : RankingReply::only(RankingReply::Outcome::INVALID, isForm(request) ? "malformed form" : "not a form");
  const int status = httpStatusOf(reply.outcome);
  if (reply.outcome == RankingReply::Outcome::TOO_MANY_ATTEMPTS) {
    response.set_header("Retry-After", std::to_string(RETRY_AFTER_SECONDS));
  }
  setReply(response, status, reply.fields);
  log.write({request.remote_addr, request.method, request.path, status, fields ? knownType(*fields) : "",
             successIn(reply.fields), reply.note,
             std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)});
}

// Runs for every reply of 400 and above; the ones without a body are httplib's own refusals
// (body too large, unreadable request line), which get our reply and their log line here.
void RankingHttpServer::completeRefusal(const httplib::Request& request, httplib::Response& response) {
  if (!response.body.empty()) return;
  setReply(response, response.status, {{"success", std::string(RankingReply::SUCCESS_INVALID)}});
  log.write({request.remote_addr, request.method, request.path, response.status, {}, RankingReply::SUCCESS_INVALID,
             response.status == 413 ? "body too large" : "", std::nullopt});
}

bool RankingHttpServer::isForm(const httplib::Request& request) {
  std::string mediaType = request.get_header_value("Content-Type");
  mediaType = mediaType.substr(0, mediaType.find(';'));
  std::erase_if(mediaType, [](unsigned char c) { return std::isspace(c); });
  std::transform(mediaType.begin(), mediaType.end(), mediaType.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return mediaType == FORM_MEDIA_TYPE;
}

void RankingHttpServer::setReply(httplib::Response& response, int status, const platform::FormFields& fields) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_content(platform::FormCodec::encode(fields), std::string(FORM_MEDIA_TYPE));
}

}  // namespace ranking
