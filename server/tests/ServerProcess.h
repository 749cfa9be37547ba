/*
 * Starts RANKING_SERVER_BINARY as a child process and lets a test follow it through its standard
 * error. The constructor gives the child the write end of a pipe; waitForLine reads the other end,
 * cuts it into lines and keeps them for seenLines. waitForExit reaps the child and reports how it
 * ended; without that call the destructor kills it.
 */
#pragma once
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace ranking::test {

// ranking-server as its own process, its standard error read through a pipe.
class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> command{RANKING_SERVER_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `command`, so it must be complete before this loop
    // and outlive the spawn.
    for (auto& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end, reading would never reach end of file after the child
    // exits.
    close(pipeEnds[1]);
    errorOutput = pipeEnds[0];
    if (spawned != 0) throw std::runtime_error("cannot start " + command[0]);
  }
  ~ServerProcess() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    close(errorOutput);
  }

  // Reads standard error until `pattern` matches a line or the process closes it.
  std::optional<std::smatch> waitForLine(const std::regex& pattern) {
    while (true) {
      std::size_t newline;
      // Lines already buffered are searched before polling; after "a\nb" the "b" stays in
      // `pending` until its newline arrives.
      while ((newline = pending.find('\n')) != std::string::npos) {
        lines.push_back(pending.substr(0, newline));
        pending.erase(0, newline + 1);
        std::smatch match;
        if (std::regex_search(lines.back(), match, pattern)) return match;
      }
      pollfd readable{errorOutput, POLLIN, 0};
      static constexpr int POLL_MS = 30'000;
      // The 30 seconds bound each silent wait, not the whole call.
      if (poll(&readable, 1, POLL_MS) <= 0) return std::nullopt;
      char buffer[4096];
      const ssize_t count = read(errorOutput, buffer, sizeof buffer);
      if (count <= 0) return std::nullopt;
      pending.append(buffer, static_cast<std::size_t>(count));
    }
  }

  int waitForExit() {
    int status = 0;
    waitpid(pid, &status, 0);
    // Keeps the destructor from signalling a process that is already reaped.
    pid = -1;
    // A death by signal is reported the way shells do: SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void signal(int number) const { kill(pid, number); }
  const std::vector<std::string>& seenLines() const { return lines; }

 private:
  pid_t pid = -1;
  int errorOutput = -1;
  std::string pending;
  std::vector<std::string> lines;
};

}  // namespace ranking::test
