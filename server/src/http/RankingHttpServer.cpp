/*
 * Serves HTTP and HTTPS on a few network threads and leaves the ranking work to two worker lanes.
 * An accepted connection takes a place in the connection table and becomes a session on its own
 * strand. The session reads and screens a request, then answers it itself or hands a job to a
 * lane, which posts the reply back to the strand for writing. Pending handlers and jobs keep a
 * session alive; the core knows it only through a weak pointer, for stopping. Web root and allowed
 * origin are read without a lock, so they have to be set before start.
 */
#include "RankingHttpServer.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cctype>
#include <chrono>
#include <future>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ConnectionTable.h"
#include "RankingRequestParser.h"
#include "SourceAddress.h"
#include "WorkLane.h"

namespace ranking {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;

namespace {

using Server = RankingHttpServer;

std::string_view view(boost::beast::string_view text) { return {text.data(), text.size()}; }

// Returns the parser's constant, not the form's own text, because the view is still used after the
// fields have moved into a lane job. An unknown value does not end the search; with no known type
// the view is empty.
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

// Drops whitespace anywhere in the text, not just at its ends, so " GZIP " compares equal to
// "gzip".
std::string lowered(std::string_view text) {
  std::string result;
  for (const char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) {
      result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return result;
}

// Parameters after the first semicolon are cut off, so a form type followed by "; charset=utf-8"
// still counts. Without a semicolon the whole value is compared.
bool isForm(std::string_view contentType) {
  return lowered(contentType.substr(0, contentType.find(';'))) == RankingHttpServer::FORM_MEDIA_TYPE;
}

// A compressed body unpacked up to `limit` bytes; nothing when it is broken or would be larger.
// Unpacking stops at the limit, so a small bomb costs no more than a large plain body.
enum class Unpacked { DONE, TOO_LARGE, BROKEN };
Unpacked inflateBounded(const std::string& packed, std::size_t limit, std::string& out) {
  z_stream stream{};
  // Adding 32 to the window bits makes zlib detect a gzip or zlib header by itself, so one call
  // serves both encodings.
  static constexpr int GZIP_OR_ZLIB = 32 + MAX_WBITS;
  if (inflateInit2(&stream, GZIP_OR_ZLIB) != Z_OK) return Unpacked::BROKEN;
  // The extra byte tells a full body from one too large: with a limit of 8192 the buffer has 8193
  // bytes, so a body of exactly 8192 passes, while a longer one fills the buffer and gives
  // TOO_LARGE.
  out.assign(limit + 1, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  const std::size_t produced = out.size() - stream.avail_out;
  inflateEnd(&stream);
  // Size is judged before the result, since a body that fills the buffer can leave inflate short
  // of Z_STREAM_END and would then be reported as broken.
  if (produced > limit) return Unpacked::TOO_LARGE;
  if (result != Z_STREAM_END) return Unpacked::BROKEN;
  out.resize(produced);
  return Unpacked::DONE;
}

// Lets the core keep plain and TLS sessions in one map and stop them without knowing their stream
// type.
class SessionBase {
 public:
  virtual ~SessionBase() = default;
  // Ends the connection unless a reply is under way.
  virtual void stopGently() = 0;
  // Ends the connection in any state, even with a reply half written.
  virtual void stopNow() = 0;
};

}  // namespace

// What the acceptor, the sessions and the lanes share. Sessions point to it without owning it, so
// it has to outlive them, which makes the order of its members matter.
struct RankingHttpServer::Core {
  // With fetchThreads at 0, a machine with 2 cores gets 4 fetch threads and one with 16 gets 16;
  // the floor also covers hardware_concurrency returning 0 when it cannot tell.
  Core(RankingService& givenService, RequestLog& givenLog, const HttpLimits& givenLimits)
      : service(givenService),
        log(givenLog),
        limits(givenLimits),
        connections(givenLimits.connectionsPerSource, givenLimits.connections),
        fetches(givenLimits.fetchThreads != 0 ? givenLimits.fetchThreads : std::max(4u, std::thread::hardware_concurrency()),
                givenLimits.fetchQueue),
        sends(givenLimits.sendThreads != 0 ? givenLimits.sendThreads : 8, givenLimits.sendQueue) {}

  void acceptNext();
  void accepted(tcp::socket socket);
  void remember(const std::shared_ptr<SessionBase>& session) {
    std::lock_guard lock(sessionsMutex);
    sessions.emplace(session.get(), session);
  }
  void forget(SessionBase* session) {
    std::lock_guard lock(sessionsMutex);
    sessions.erase(session);
  }
  // Hands out strong references, so the caller can go through the sessions without holding the
  // mutex that forget needs. A session already being destroyed, but still in the map, fails to
  // lock and is left out.
  std::vector<std::shared_ptr<SessionBase>> liveSessions() {
    std::lock_guard lock(sessionsMutex);
    std::vector<std::shared_ptr<SessionBase>> live;
    for (auto& [raw, weak] : sessions) {
      if (auto session = weak.lock()) live.push_back(std::move(session));
    }
    return live;
  }
  // An entry stays until the session's destructor has run, not just until its socket is closed, so
  // stop can wait for sessions to be really gone.
  std::size_t sessionCount() {
    std::lock_guard lock(sessionsMutex);
    return sessions.size();
  }

  RankingService& service;
  RequestLog& log;
  const HttpLimits limits;
  // Not owned, so it has to outlive the server. While it is null, paths other than the service's
  // get a 404.
  const WebRoot* webRoot = nullptr;
  // Empty turns off the CORS headers and the preflight answer; an OPTIONS request on the service
  // path then gets a 405.
  std::string allowedOrigin;
  std::optional<asio::ip::address> trustedProxy;
  ConnectionTable connections;
  std::mutex sessionsMutex;
  std::unordered_map<SessionBase*, std::weak_ptr<SessionBase>> sessions;
  std::optional<ssl::context> tls;
  // Set once by stop and read on the network threads: a session that sees it closes after its
  // reply instead of waiting for another request.
  std::atomic<bool> stopping{false};
  // Runs on a network thread when accepting fails for good. It must not call stop itself, which
  // would make that thread join itself.
  std::function<void()> stoppedOnItsOwn;
  // Separate lanes, so sends waiting for their turn do not take the threads or queue places of
  // fetches.
  WorkLane fetches;
  WorkLane sends;
  // Declared last so it goes first: connections still held by its handlers release their places
  // in the tables above as it is destroyed.
  asio::io_context io;
  tcp::acceptor acceptor{io};
  asio::steady_timer acceptRetry{io};
  std::vector<std::thread> networkThreads;
};

namespace {

using Core = RankingHttpServer::Core;

// A place in the connection table for as long as the connection lives.
class ConnectionPlace {
 public:
  // Adopts a place that admit has already granted and takes none itself; built without a
  // successful admit, it would release one place too many. Copying is ruled out for the same
  // reason.
  ConnectionPlace(ConnectionTable& givenTable, std::string givenSource) : table(givenTable), source(std::move(givenSource)) {}
  ~ConnectionPlace() { table.release(source); }
  ConnectionPlace(const ConnectionPlace&) = delete;
  ConnectionPlace& operator=(const ConnectionPlace&) = delete;

 private:
  ConnectionTable& table;
  std::string source;
};

struct Reply {
  int status = 200;
  platform::FormFields fields;
  // Has to refer to text that outlives the reply, such as the constants knownType returns.
  std::string_view type;
  std::string note;
  std::optional<int> retryAfter;
  bool allowPost = false;
  bool close = false;
  bool preflight = false;
};

// For requests that never reach the service. The body is still a form with a success field, so a
// client can read it like any other reply.
Reply refusal(int status, std::string note = {}) {
  Reply reply;
  reply.status = status;
  reply.fields = {{"success", std::string(RankingReply::SUCCESS_INVALID)}};
  reply.note = std::move(note);
  return reply;
}

// One connection, plain or TLS, answering one request at a time. Its changing state is touched
// only on the stream's strand once it has begun, so it needs no lock; a lane job uses just the
// core and the stream's executor. When the last handler or job lets go of its shared pointer, the
// session is destroyed.
template <class Stream>
class Session final : public SessionBase, public std::enable_shared_from_this<Session<Stream>> {
 public:
  static constexpr bool SECURE = !std::is_same_v<Stream, beast::tcp_stream>;
  static constexpr std::size_t FIRST_READ_BYTES = 1024;
  static constexpr std::string_view CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";
  static constexpr std::chrono::milliseconds LINGER_TIME{2'000};
  static constexpr std::size_t DISCARD_CHUNK = 16 * 1024;
  // Bounds what a lingering client can make the server read; once it is passed, the connection is
  // closed without waiting for the linger time.
  static constexpr std::size_t MAX_DISCARDED = 4 * 1024 * 1024;

  // The source must already be admitted to the table. The place copies it before peerSource moves
  // it away, which relies on the order in which the members are declared. The buffer may grow to a
  // full header, a full body and one first read: 8192 + 8192 + 1024 = 17408 bytes with the default
  // limits.
  template <class... StreamArguments>
  Session(Core* givenCore, std::string givenPeerText, std::string source, ConnectionTable& table,
          StreamArguments&&... streamArguments)
      : core(givenCore),
        stream(std::forward<StreamArguments>(streamArguments)...),
        place(table, source),
        peerText(std::move(givenPeerText)),
        peerSource(std::move(source)),
        buffer(this->core->limits.maxHeaderBytes + this->core->limits.maxBodyBytes + FIRST_READ_BYTES) {}

  // Runs on whichever thread drops the last reference, which may be a lane's, so forget has to
  // lock.
  ~Session() override { core->forget(this); }

  // Kept apart from the constructor because shared_from_this works only once a shared pointer owns
  // the session.
  void begin() {
    asio::dispatch(stream.get_executor(), [self = this->shared_from_this()] { self->open(); });
  }

  // Sessions in ANSWERING or WRITING are left alone. A reply not yet written sees the stopping
  // flag and closes after itself; one already being written ends in awaitRequest, which closes for
  // the same reason.
  void stopGently() override {
    asio::post(stream.get_executor(), [self = this->shared_from_this()] {
      if (self->state == State::IDLE || self->state == State::READING || self->state == State::HANDSHAKE ||
          self->state == State::LINGERING) {
        self->close();
      }
    });
  }
  // Posted to the strand because stop runs on another thread and the socket must not be used from
  // two at once.
  void stopNow() override {
    asio::post(stream.get_executor(), [self = this->shared_from_this()] { self->close(); });
  }

 private:
  // Tells what the connection is waiting for. In ANSWERING no read or write is pending: the lane's
  // job alone keeps the session alive until it posts the reply.
  enum class State { HANDSHAKE, IDLE, READING, ANSWERING, WRITING, LINGERING, CLOSED };

  // Deadlines and socket calls belong to the TCP stream, which for HTTPS lies beneath the TLS
  // layer.
  beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream); }

  void open() {
    if constexpr (SECURE) {
      state = State::HANDSHAKE;
      lowest().expires_after(core->limits.requestDeadline);
      stream.async_handshake(ssl::stream_base::server,
                             [self = this->shared_from_this()](beast::error_code error) {
                               if (error) return self->close();
                               self->awaitRequest();
                             });
    } else {
      awaitRequest();
    }
  }

  // Waits, at most the idle time, for the first byte of the next request; the request deadline
  // starts with it.
  void awaitRequest() {
    if (core->stopping) return close();
    state = State::IDLE;
    // The last read may have brought in the start of a pipelined request. Waiting for new bytes
    // then could run into the idle timeout with a whole request at hand.
    if (buffer.size() > 0) return readHeader();
    lowest().expires_after(core->limits.idleTimeout);
    stream.async_read_some(buffer.prepare(FIRST_READ_BYTES),
                           [self = this->shared_from_this()](beast::error_code error, std::size_t bytes) {
                             self->buffer.commit(bytes);
                             if (error || bytes == 0) return self->close();
                             self->readHeader();
                           });
  }

  void readHeader() {
    state = State::READING;
    // The logged duration counts from here, so the idle wait before a request is not part of it.
    started = std::chrono::steady_clock::now();
    lowest().expires_after(core->limits.requestDeadline);
    // A Beast parser takes a single message, so each request needs a new one.
    parser.emplace();
    // Reset before reading: a refusal for an unreadable header also goes through write, which
    // would otherwise add CORS headers because of the request before it.
    onServicePath = false;
    // The parser refuses a header block that reaches its limit, so allow one byte more.
    parser->header_limit(static_cast<std::uint32_t>(core->limits.maxHeaderBytes + 1));
    parser->body_limit(core->limits.maxBodyBytes);
    http::async_read_header(stream, buffer, *parser,
                            [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                              if (error) return self->readFailed(error);
                              self->screen();
                            });
  }

  // Path, method and header count are checked before any body is read.
  void screen() {
    const auto& request = parser->get();
    method = std::string(request.method_string());
    target = std::string(request.target());
    const auto lines = static_cast<std::size_t>(std::distance(request.begin(), request.end()));
    // With the default limit 64 lines pass and 65 are refused.
    if (lines > core->limits.maxHeaderLines) return refuse(refusal(431, "too many header lines"));
    // A refusal with a body left unread has to end the connection.
    const bool bodyFollows = !parser->is_done();
    // The raw target is compared whole, so the service path with a query string after it is not
    // the service path and goes to the files or gets a 404.
    onServicePath = view(request.target()) == Server::PATH;
    origin = std::string(view(request[http::field::origin]));
    if (!onServicePath && core->webRoot) return serveFile(bodyFollows);
    if (onServicePath && request.method() == http::verb::options && !core->allowedOrigin.empty()) {
      return preflight(bodyFollows);
    }
    if (view(request.target()) != Server::PATH) {
      auto reply = refusal(404);
      reply.close = bodyFollows;
      return refuse(std::move(reply));
    }
    if (request.method() != http::verb::post) {
      auto reply = refusal(405);
      reply.allowPost = true;
      reply.close = bodyFollows;
      return refuse(std::move(reply));
    }
    // With no body to come the parser is already done, and answer goes on with an empty body.
    if (!bodyFollows) return answer();
    if (lowered(view(request[http::field::expect])) == "100-continue") {
      asio::async_write(lowest(), asio::buffer(CONTINUE.data(), CONTINUE.size()),
                        [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                          if (error) return self->close();
                          self->readBody();
                        });
      return;
    }
    readBody();
  }

  // Files are answered here on the connection's own strand: no form, no lane, but the same
  // deadlines, header limits and connection bounds as the service. A body is never read for them.
  void serveFile(bool bodyFollows) {
    const auto& request = parser->get();
    keepAlive = request.keep_alive();
    // The raw target: encoded dots and slashes must be judged before anything decodes them.
    WebRoot::Reply file =
        core->webRoot->serve(view(request.method_string()), view(request.target()), view(request[http::field::accept_encoding]));
    const bool head = request.method() == http::verb::head;
    if (file.status != 200) file.body = "not found\n";
    // Makes send drain the unread body before closing, so the reply is not lost to a reset.
    unreadInput = bodyFollows;
    if (state == State::CLOSED) return;
    state = State::WRITING;
    const bool closeAfter = bodyFollows || !keepAlive || core->stopping || ++served >= Server::KEEP_ALIVE_MAX_REQUESTS;
    response.emplace(static_cast<http::status>(file.status), 11);
    // Set before the file's own headers, so a content type among those replaces it.
    if (file.status != 200) response->set(http::field::content_type, "text/plain; charset=utf-8");
    for (const auto& [name, value] : file.headers) response->set(name, value);
    response->keep_alive(!closeAfter);
    // Set by hand because prepare_payload would derive the length from the response body, which
    // stays empty for HEAD, and announce 0.
    response->content_length(file.body.size());
    // HEAD: the length of what GET would send, and nothing after the header.
    if (!head) response->body() = std::move(file.body);
    log(file.status, {}, {}, {});
    send(closeAfter);
  }

  // Tells a browser that it may POST a form from the allowed origin. The origin headers themselves
  // come from write, since this runs only on the service path.
  void preflight(bool bodyFollows) {
    Reply reply;
    reply.status = 204;
    reply.preflight = true;
    reply.close = bodyFollows;
    unreadInput = bodyFollows;
    reply.note = "preflight";
    write(std::move(reply));
  }

  // Continues with the parser and deadline set in readHeader: the body gets no time of its own,
  // and header and body together have to arrive within the request deadline.
  void readBody() {
    http::async_read(stream, buffer, *parser, [self = this->shared_from_this()](beast::error_code error, std::size_t) {
      if (error) return self->readFailed(error);
      self->answer();
    });
  }

  void readFailed(beast::error_code error) {
    if (error == http::error::body_limit) return refuse(refusal(413, "body too large"));
    if (error == http::error::header_limit || error == http::error::buffer_overflow) {
      return refuse(refusal(431, "header block too large"));
    }
    if (error == beast::error::timeout) {
      // Beast has closed the socket by the time it reports a timeout, so the 408 is only logged
      // and never sent.
      log(408, {}, {}, "request not complete in time; closed");
      return close();
    }
    // The client has gone or the session was closed here, so no reply is written and nothing is
    // logged.
    if (error == http::error::end_of_stream || error == asio::error::eof ||
        error == asio::error::connection_reset || error == asio::error::operation_aborted ||
        error == http::error::partial_message || state == State::CLOSED) {
      return close();
    }
    refuse(refusal(400, "unreadable request"));
  }

  void refuse(Reply reply) {
    // A 404 or 405 keeps the choice made in screen, which closes only when an unread body follows:
    // a GET without a body keeps its connection, while a 413 ends it.
    if (reply.status >= 400 && reply.status != 404 && reply.status != 405) reply.close = true;
    // Closing on input still unread would reset the connection, and the client might lose the
    // reply with it; so such refusals read and drop what follows for a short while.
    unreadInput = reply.close;
    write(std::move(reply));
  }

  // Shuts down the sending side first, so the client sees where the reply ends, then reads until
  // the client closes, the time runs out or MAX_DISCARDED is passed.
  void lingerThenClose() {
    state = State::LINGERING;
    beast::error_code ignored;
    lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
    // Set once rather than for each read, so a client trickling bytes cannot stretch it. With the
    // default deadline of 10 seconds this gives 2 seconds.
    lowest().expires_after(std::min(LINGER_TIME, core->limits.requestDeadline));
    // Allocated only for a connection that lingers, so the others do not carry these 16 KB.
    discard = std::make_unique<char[]>(DISCARD_CHUNK);
    drain();
  }

  void drain() {
    // Reads below the TLS layer, since the bytes are thrown away and need no decrypting.
    lowest().async_read_some(asio::buffer(discard.get(), DISCARD_CHUNK),
                             [self = this->shared_from_this()](beast::error_code error, std::size_t bytes) {
                               self->discarded += bytes;
                               if (error || self->discarded > MAX_DISCARDED) return self->close();
                               self->drain();
                             });
  }

  // Who the request counts against: the connection's peer, or behind the trusted proxy the
  // address it appended.
  std::optional<std::pair<std::string, std::string>> sourceOf(const http::request<http::string_body>& request) {
    // Behind the proxy the address comes from its header on each request, as one connection may
    // carry several clients. Without a usable address the result is empty and answer refuses with
    // 400.
    if (!peerSource.empty()) return std::pair{peerText, peerSource};
    const auto forwarded = SourceAddress::lastForwardedFor(view(request["X-Forwarded-For"]));
    if (!forwarded) return std::nullopt;
    const auto key = SourceAddress::keyOf(*forwarded);
    if (!key) return std::nullopt;
    return std::pair{*forwarded, *key};
  }

  // Unpacking and decoding happen here on the strand, so a malformed request never takes a place
  // in a lane.
  void answer() {
    auto& request = parser->get();
    const auto source = sourceOf(request);
    if (!source) return refuse(refusal(400, "no client address from the proxy"));
    // Set before the refusals below, so their log lines name the client and not the proxy.
    shownPeer = source->first;
    std::string body = std::move(request.body());
    const std::string encoding = lowered(view(request[http::field::content_encoding]));
    if (!encoding.empty() && encoding != "identity") {
      if (encoding != "gzip" && encoding != "deflate") return refuse(refusal(415, "unknown content encoding"));
      std::string unpacked;
      // The limit has to be applied again, because the parser's body limit counted only the packed
      // bytes.
      switch (inflateBounded(body, core->limits.maxBodyBytes, unpacked)) {
        case Unpacked::TOO_LARGE:
          return refuse(refusal(413, "body too large"));
        case Unpacked::BROKEN:
          return refuse(refusal(400, "broken compressed body"));
        case Unpacked::DONE:
          body = std::move(unpacked);
          break;
      }
    }
    keepAlive = request.keep_alive();
    const bool form = isForm(view(request[http::field::content_type]));
    auto fields = form ? platform::FormCodec::decode(body) : std::nullopt;
    if (!fields) {
      auto reply = refusal(400, form ? "malformed form" : "not a form");
      // The body has been read to its end here, so the connection can go on. Calling write
      // directly matters: refuse would force a 400 to close.
      reply.close = false;
      return write(std::move(reply));
    }
    const std::string_view type = knownType(*fields);
    state = State::ANSWERING;
    // The request deadline is for the client's sending, not for the lane's queue and work; send
    // sets a new one for the reply.
    lowest().expires_never();
    // Unknown and missing types go to the fetch lane too, and the service decides what to answer.
    WorkLane& lane = type == RankingRequestParser::SEND_TYPE ? core->sends : core->fetches;
    // Runs on a lane thread, so it posts the reply back instead of writing it: write uses members
    // that belong to the strand. A dropped job answers busy without calling the service.
    auto job = [self = this->shared_from_this(), fields = std::move(*fields), type,
                sourceKey = source->second](bool dropped) {
      const RankingReply answered = dropped ? RankingReply::only(RankingReply::Outcome::BUSY, "stopping")
                                            : self->core->service.answer(fields, sourceKey);
      asio::post(self->stream.get_executor(), [self, answered, type] { self->write(replyOf(answered, type)); });
    };
    // When the lane takes no more, the client gets a 503 with Retry-After at once, written
    // directly because this code is already on the strand.
    if (!lane.tryPost(std::move(job))) {
      write(replyOf(RankingReply::only(RankingReply::Outcome::BUSY, "queue full"), type));
    }
  }

  static Reply replyOf(const RankingReply& answered, std::string_view type) {
    Reply reply;
    reply.status = Server::httpStatusOf(answered.outcome);
    reply.fields = answered.fields;
    reply.type = type;
    reply.note = answered.note;
    if (answered.outcome == RankingReply::Outcome::TOO_MANY_ATTEMPTS) reply.retryAfter = Server::RETRY_AFTER_SECONDS;
    if (answered.outcome == RankingReply::Outcome::BUSY) reply.retryAfter = Server::BUSY_RETRY_AFTER_SECONDS;
    return reply;
  }

  void write(Reply reply) {
    // The session may have been closed while the lane was working, for instance by stopNow; the
    // late reply is then dropped.
    if (state == State::CLOSED) return;
    state = State::WRITING;
    // The request that reaches KEEP_ALIVE_MAX_REQUESTS is still answered, and its reply announces
    // the close. When an earlier condition already closes, the count is skipped, as it no longer
    // matters.
    const bool closeAfter = reply.close || !keepAlive || core->stopping || ++served >= Server::KEEP_ALIVE_MAX_REQUESTS;
    response.emplace(static_cast<http::status>(reply.status), 11);
    if (reply.preflight) {
      response->set(http::field::access_control_allow_methods, "POST");
      response->set(http::field::access_control_allow_headers, "Content-Type");
      response->set(http::field::access_control_max_age, std::to_string(Server::PREFLIGHT_MAX_AGE_SECONDS));
    } else {
      response->set(http::field::content_type, std::string(Server::FORM_MEDIA_TYPE));
      response->body() = platform::FormCodec::encode(reply.fields);
    }
    response->set(http::field::cache_control, "no-store");
    if (reply.retryAfter) response->set(http::field::retry_after, std::to_string(*reply.retryAfter));
    if (reply.allowPost) response->set(http::field::allow, "POST");
    if (onServicePath) addCorsHeaders();
    response->keep_alive(!closeAfter);
    // Has to follow the body, from which it derives the content length.
    response->prepare_payload();
    // Logged before sending, so the duration leaves out the transfer and a reply that never
    // arrives still has its line.
    log(reply.status, reply.type, successIn(reply.fields), reply.note);
    send(closeAfter);
  }

  // Only the one allowed origin is named, so other sites' pages cannot read the replies.
  void addCorsHeaders() {
    if (core->allowedOrigin.empty()) return;
    // Set even when the origin does not match, because the reply depends on it either way and a
    // cache must not reuse it for another origin.
    response->set(http::field::vary, "Origin");
    if (origin == core->allowedOrigin) response->set(http::field::access_control_allow_origin, core->allowedOrigin);
  }

  void send(bool closeAfter) {
    lowest().expires_after(core->limits.requestDeadline);
    // The write only refers to the response, so it lives in a member and is reset in the handler,
    // not before.
    http::async_write(stream, *response,
                      [self = this->shared_from_this(), closeAfter](beast::error_code error, std::size_t) {
                        self->response.reset();
                        if (!error && closeAfter && self->unreadInput) return self->lingerThenClose();
                        if (error || closeAfter) return self->close();
                        self->keepAlive = true;
                        self->awaitRequest();
                      });
  }

  void log(int status, std::string_view type, std::string_view success, std::string_view note) {
    std::optional<std::chrono::microseconds> took;
    // Replies below 400 carry a duration, and so do 429 and 503; other errors, such as a 404, are
    // logged without one.
    if (status < 400 || status == 429 || status == 503) {
      took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    }
    core->log.write({shownPeer.empty() ? peerText : shownPeer, method, target, status, type, success, note, took});
  }

  // Can be reached several times, by stop as well as by failing handlers, so repeated calls do
  // nothing. Closing makes a pending operation fail, and its handler then lets go of the session.
  void close() {
    if (state == State::CLOSED) return;
    state = State::CLOSED;
    beast::error_code ignored;
    lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
    lowest().close();
  }

  Core* core;
  Stream stream;
  // Given back when the session is destroyed, not when the socket closes, so a closed connection
  // counts until its last handler or job is gone.
  ConnectionPlace place;
  const std::string peerText;
  const std::string peerSource;  // empty for the trusted proxy
  std::string shownPeer;
  beast::flat_buffer buffer;
  std::optional<http::request_parser<http::string_body>> parser;
  std::optional<http::response<http::string_body>> response;
  std::string method;
  std::string target;
  std::string origin;
  bool onServicePath = false;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  State state = State::IDLE;
  bool keepAlive = true;
  std::size_t served = 0;
  bool unreadInput = false;
  std::unique_ptr<char[]> discard;
  std::size_t discarded = 0;
};

// Errors that can pass when other connections end, or that concern just the connection being
// accepted. ENFILE, the system-wide descriptor limit, is compared by its errno value.
bool isTransientAcceptError(const beast::error_code& error) {
  return error == asio::error::no_descriptors || error == asio::error::no_buffer_space ||
         error == asio::error::no_memory || error == asio::error::connection_aborted ||
         error.value() == ENFILE;
}

}  // namespace

// Keeps one accept pending at a time and starts the next from its handler. Each socket gets its
// own strand, so one connection's handlers never overlap while different connections can use
// different network threads.
void RankingHttpServer::Core::acceptNext() {
  acceptor.async_accept(asio::make_strand(io), [self = this](beast::error_code error, tcp::socket socket) {
    if (self->stopping || error == asio::error::operation_aborted) return;
    if (error) {
      if (!isTransientAcceptError(error)) {
        if (self->stoppedOnItsOwn) self->stoppedOnItsOwn();
        return;
      }
      // Out of descriptors: wait a moment for connections to end instead of spinning.
      static constexpr std::chrono::milliseconds PAUSE{50};
      self->acceptRetry.expires_after(PAUSE);
      self->acceptRetry.async_wait([self](beast::error_code waited) {
        // When stop cancels the timer the wait ends with an error, and accepting is not taken up
        // again.
        if (!waited) self->acceptNext();
      });
      return;
    }
    self->accepted(std::move(socket));
    self->acceptNext();
  });
}

void RankingHttpServer::Core::accepted(tcp::socket socket) {
  beast::error_code error;
  const auto peer = socket.remote_endpoint(error);
  // The peer can be gone already. No place has been taken yet, so dropping the socket is enough.
  if (error) return;
  const std::string peerText = SourceAddress::canonical(peer.address().to_string()).value_or("-");
  const bool fromProxy = trustedProxy && *trustedProxy == peer.address();
  // An empty source marks the proxy, both for the table and for sourceOf. For other peers the text
  // stands in when there is no key, so they are still counted.
  const std::string source = fromProxy ? std::string() : SourceAddress::keyOf(peerText).value_or(peerText);
  // Over a bound the connection is closed at once: a reply would cost what the bound saves.
  if (!connections.admit(source)) return;
  // Sends small replies without waiting to gather more data. A failure costs only that delay, so
  // the error is ignored.
  socket.set_option(tcp::no_delay(true), error);
  std::shared_ptr<SessionBase> session;
  if (tls) {
    auto secure = std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(
        this, peerText, source, connections, std::move(socket), *tls);
    session = secure;
    // Registered before it begins, so stop can find the session once it has work pending.
    remember(session);
    secure->begin();
  } else {
    auto plain =
        std::make_shared<Session<beast::tcp_stream>>(this, peerText, source, connections, std::move(socket));
    session = plain;
    remember(session);
    plain->begin();
  }
}

// A bad proxy address or unusable TLS files throw here, before a port is opened.
RankingHttpServer::RankingHttpServer(RankingService& service, RequestLog& log, const std::optional<TlsFiles>& tls,
                                     const HttpLimits& limits)
    : core(std::make_unique<Core>(service, log, limits)) {
  if (!limits.trustedProxy.empty()) {
    beast::error_code error;
    const auto canonical = SourceAddress::canonical(limits.trustedProxy);
    if (!canonical) throw std::runtime_error("the trusted proxy " + limits.trustedProxy + " is not an IP address");
    core->trustedProxy = asio::ip::make_address(*canonical, error);
    if (error) throw std::runtime_error("the trusted proxy " + limits.trustedProxy + " is not an IP address");
  }
  if (tls) {
    core->tls.emplace(ssl::context::tls_server);
    core->tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                           ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    beast::error_code error;
    core->tls->use_certificate_chain_file(tls->certificate, error);
    // OpenSSL checks the key against the certificate loaded before it, so a pair that does not
    // match fails here and not at the first handshake.
    if (!error) core->tls->use_private_key_file(tls->privateKey, ssl::context::pem, error);
    if (error) {
      throw std::runtime_error("cannot use TLS certificate " + tls->certificate + " with key " + tls->privateKey);
    }
  }
}

RankingHttpServer::~RankingHttpServer() { stop(); }

// The host has to be an IP address, as names are not resolved. With port 0 the system picks a free
// port, and the return value tells which. Failures to bind or listen throw in the caller, before
// any network thread exists.
int RankingHttpServer::start(const std::string& host, int port, std::function<void()> stoppedOnItsOwn) {
  beast::error_code error;
  const auto address = asio::ip::make_address(host, error);
  if (error) throw std::runtime_error("cannot listen on " + host + ": not an IP address");
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  auto& acceptor = core->acceptor;
  acceptor.open(endpoint.protocol(), error);
  // Lets a restarted server bind its port while old connections on it are still in TIME_WAIT.
  if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " + error.message());
  const int bound = acceptor.local_endpoint().port();
  // Stored before the first accept, whose handler reads it without a lock.
  core->stoppedOnItsOwn = std::move(stoppedOnItsOwn);
  core->acceptNext();
  const std::size_t threads = core->limits.networkThreads != 0 ? core->limits.networkThreads : 2;
  for (std::size_t i = 0; i < threads; ++i) core->networkThreads.emplace_back([io = &core->io] { io->run(); });
  return bound;
}

// Stops accepting, then idle connections, then replies under way, then the lanes and last the
// network threads. It blocks and joins those threads, so it must not be called on one of them.
// Later calls return at once, even while the first is still running.
void RankingHttpServer::stop(const std::function<void()>& acceptingStopped) {
  if (core->stopping.exchange(true)) return;
  // The server was never started: no thread would run a posted handler, and waiting for it would
  // block forever.
  if (core->networkThreads.empty()) {
    core->fetches.stop();
    core->sends.stop();
    return;
  }
  std::promise<void> closed;
  asio::post(core->acceptor.get_executor(), [this, &closed] {
    beast::error_code ignored;
    core->acceptor.close(ignored);
    core->acceptRetry.cancel();
    closed.set_value();
  });
  // acceptingStopped may count on the listening socket being closed, so the wait comes first.
  closed.get_future().wait();
  if (acceptingStopped) acceptingStopped();
  for (const auto& session : core->liveSessions()) session->stopGently();

  // Replies under way get the grace; polling is fine here, it happens once per process.
  static constexpr std::chrono::milliseconds POLL{10};
  const auto giveUp = std::chrono::steady_clock::now() + core->limits.stopGrace;
  while (core->sessionCount() > 0 && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(POLL);
  for (const auto& session : core->liveSessions()) session->stopNow();
  // The lanes stop while the network threads still run, so that what their jobs post to the
  // strands can be handled and the sessions released.
  core->fetches.stop();
  core->sends.stop();
  static constexpr std::chrono::milliseconds LAST_CLOSES{200};
  // The closes posted above get up to 200 ms to run. Handlers still left after io.stop are
  // destroyed with the io context, and their sessions with them.
  const auto lastCall = std::chrono::steady_clock::now() + LAST_CLOSES;
  while (core->sessionCount() > 0 && std::chrono::steady_clock::now() < lastCall) std::this_thread::sleep_for(POLL);
  core->io.stop();
  for (auto& thread : core->networkThreads) thread.join();
  core->networkThreads.clear();
}

void RankingHttpServer::serveFiles(const WebRoot* files) { core->webRoot = files; }

void RankingHttpServer::allowOrigin(std::string origin) { core->allowedOrigin = std::move(origin); }

std::size_t RankingHttpServer::openConnections() const { return core->connections.open(); }

// There is no default case, so a compiler can warn when an outcome is added; a value without a
// case of its own ends as 500.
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

}  // namespace ranking
