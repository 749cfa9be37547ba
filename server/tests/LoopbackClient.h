#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "protocol/FormCodec.h"

namespace ranking::test {

// A raw TCP connection from a chosen loopback address (127.0.0.2, 127.0.0.3, ... act as different
// clients), for requests no well-behaved HTTP client would send. Every wait is bounded.
class LoopbackClient {
 public:
  static constexpr int WAIT_LIMIT_MS = 30'000;

  LoopbackClient(const std::string& fromAddress, int port) {
    socketFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0) throw std::runtime_error("socket failed");
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, fromAddress.c_str(), &local.sin_addr);
    if (bind(socketFd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
      throw std::runtime_error("cannot bind to " + fromAddress);
    }
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (connect(socketFd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
      throw std::runtime_error("cannot connect");
    }
    const int on = 1;
    setsockopt(socketFd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~LoopbackClient() {
    if (socketFd >= 0) close(socketFd);
  }
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;

  // False once the server has closed or reset the connection.
  bool send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t count = ::send(socketFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (count <= 0) return false;
      sent += static_cast<std::size_t>(count);
    }
    return true;
  }

  // Reads until the server closes the connection (or WAIT_LIMIT_MS passes without a byte);
  // `closed` tells which.
  struct Received {
    std::string bytes;
    bool closed = false;
  };
  Received readToEnd() {
    Received received;
    while (true) {
      pollfd readable{socketFd, POLLIN, 0};
      if (poll(&readable, 1, WAIT_LIMIT_MS) <= 0) return received;
      char buffer[16384];
      const ssize_t count = recv(socketFd, buffer, sizeof buffer, 0);
      if (count <= 0) {
        received.closed = true;
        return received;
      }
      received.bytes.append(buffer, static_cast<std::size_t>(count));
    }
  }

  // Reads one reply with a Content-Length body; nothing when the connection ends first.
  std::optional<std::string> readReply() {
    std::string bytes;
    while (true) {
      const std::size_t headerEnd = bytes.find("\r\n\r\n");
      if (headerEnd != std::string::npos) {
        const std::size_t length = contentLength(bytes.substr(0, headerEnd));
        if (bytes.size() >= headerEnd + 4 + length) return bytes.substr(0, headerEnd + 4 + length);
      }
      pollfd readable{socketFd, POLLIN, 0};
      if (poll(&readable, 1, WAIT_LIMIT_MS) <= 0) return std::nullopt;
      char buffer[4096];
      const ssize_t count = recv(socketFd, buffer, sizeof buffer, 0);
      if (count <= 0) return std::nullopt;
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
  }

  static std::string post(const platform::FormFields& fields, const std::string& extraHeaders = {}) {
    const std::string body = platform::FormCodec::encode(fields);
    return "POST /ranking.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\n" +
           extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }

 private:
  static std::size_t contentLength(const std::string& header) {
    static constexpr std::string_view NAME = "\r\ncontent-length:";
    std::string lowered = header;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t at = lowered.find(NAME);
    if (at == std::string::npos) return 0;
    return static_cast<std::size_t>(std::stoul(header.substr(at + NAME.size())));
  }

  int socketFd = -1;
};

// The status code and body of one raw reply.
struct RawReply {
  int status = 0;
  std::string body;

  static RawReply of(const std::optional<std::string>& reply) {
    RawReply parsed;
    if (!reply || reply->size() < 12) return parsed;
    parsed.status = std::stoi(reply->substr(9, 3));
    const std::size_t headerEnd = reply->find("\r\n\r\n");
    if (headerEnd != std::string::npos) parsed.body = reply->substr(headerEnd + 4);
    return parsed;
  }
};

// One request on a connection of its own from `fromAddress`, and its reply.
inline RawReply exchange(const std::string& fromAddress, int port, const platform::FormFields& fields,
                         const std::string& extraHeaders = {}) {
  LoopbackClient client(fromAddress, port);
  if (!client.send(LoopbackClient::post(fields, extraHeaders))) return {};
  return RawReply::of(client.readReply());
}

}  // namespace ranking::test
