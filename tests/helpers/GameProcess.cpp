/*
 * Starts a built program as a child process and collects how it ended, next to the file and folder
 * helpers that tests share. runGame hands over to runProgram, which sends the child's standard
 * error to a file in a TempDir, waits for the child, and reads the file back before the folder is
 * removed on return.
 */
#include "helpers/GameProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

extern char** environ;

namespace testing_support {

GameRun runGame(const std::vector<std::string>& args) { return runProgram(QUIB_BINARY, args); }

GameRun runProgram(const std::string& binary, const std::vector<std::string>& args) {
  GameRun run;
  TempDir scratch;
  std::filesystem::path errFile = scratch / "stderr.txt";
  std::vector<std::string> argvStrings{binary};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A file, unlike a pipe, needs no reader while the child runs, so long output cannot block it
  // during the wait.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    run.errorOutput = "cannot start " + binary;
    return run;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal is reported as a shell would: signal 11 gives 139.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.errorOutput = readFile(errFile);
  return run;
}

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 gen(seed());
  dir = std::filesystem::temp_directory_path() / ("quib-test-" + std::to_string(gen()));
  std::filesystem::create_directories(dir);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const std::filesystem::path& file, const std::string& content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
}

bool pngSize(const std::filesystem::path& file, int& width, int& height) {
  std::string bytes = readFile(file);
  // The 24 bytes are the 8-byte signature, the first chunk's length and type at 4 each, then width
  // at 16 and height at 20, most significant byte first: 0, 0, 1, 64 reads as 320.
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return false;
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  width = static_cast<int>(be32(16));
  height = static_cast<int>(be32(20));
  return true;
}

}  // namespace testing_support
