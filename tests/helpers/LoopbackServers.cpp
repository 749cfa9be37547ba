#include "helpers/LoopbackServers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <vector>

extern char** environ;

namespace testing_support {

RankingServiceProcess::RankingServiceProcess(const std::filesystem::path& database) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  std::vector<std::string> args{QUIB_RANKING_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db", database.string(),
                                "--hash-cost", "interactive"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t child = 0;
  int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copy of the write end, or reads would not see the end of the log once
  // the service exits.
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return;
  }
  pid = child;
  // The service names its port on its first line; wait for it a bounded while.
  std::string seen;
  std::regex listening(R"(listening on https?://[^\s]*:(\d+))");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline && port == 0) {
    pollfd p{pipeFds[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[512];
    ssize_t n = read(pipeFds[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<std::size_t>(n));
    std::smatch match;
    if (std::regex_search(seen, match, listening)) port = std::stoi(match[1]);
  }
  // Keep draining the service's log so it never blocks on a full pipe.
  int fd = pipeFds[0];
  // The thread holds its own copy of the descriptor and nothing of the object, so it may outlive
  // it; it ends when the service closes its end.
  std::thread([fd] {
    char buf[4096];
    while (read(fd, buf, sizeof buf) > 0) {
    }
    close(fd);
  }).detach();
}

RankingServiceProcess::~RankingServiceProcess() { stop(); }

void RankingServiceProcess::stop() {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
}

CannedHttpServer::CannedHttpServer(std::string response, bool neverAnswer) : reply(std::move(response)), silent(neverAnswer) {
  listener = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener, 8);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  worker = std::thread([this] { serve(); });
}

CannedHttpServer::~CannedHttpServer() {
  // The worker checks the flag at least every 50 ms while idle. It must be joined before the
  // listener it polls is closed.
  stopping = true;
  worker.join();
  close(listener);
}

std::vector<std::string> CannedHttpServer::requestsReceived() const {
  std::lock_guard hold(receivedLock);
  return received;
}

void CannedHttpServer::serve() {
  std::vector<int> open;
  while (!stopping) {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    int connection = accept(listener, nullptr, nullptr);
    if (connection < 0) continue;
    ++requests;
    // Read the request head and body (it is small), then answer or keep silent.
    std::string request;
    char buf[4096];
    // A request counts as complete once its head has ended and 50 ms pass without data;
    // Content-Length is not read. A client that sends nothing is given up after 40 waits of 50 ms,
    // 2 seconds.
    for (int tries = 0; tries < 40; ++tries) {
      pollfd c{connection, POLLIN, 0};
      if (poll(&c, 1, 50) <= 0) {
        if (request.find("\r\n\r\n") != std::string::npos) break;
        continue;
      }
      ssize_t n = recv(connection, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<std::size_t>(n));
    }
    {
      std::lock_guard hold(receivedLock);
      received.push_back(request);
    }
    if (silent) {
      // Kept open so the client runs into its own timeout and not a closed connection.
      open.push_back(connection);
      continue;
    }
    std::size_t sent = 0;
    while (sent < reply.size()) {
      // MSG_NOSIGNAL turns a client that has hung up into a failed send; otherwise SIGPIPE could
      // end the test process.
      ssize_t n = send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    close(connection);
  }
  for (int c : open) close(c);
}

}  // namespace testing_support
