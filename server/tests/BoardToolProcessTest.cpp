/*
 * Runs the real ranking-server binary as a child process and judges it by exit status, standard
 * error and the files it leaves. runTool() waits for the child to end, so it suits imports,
 * exports and refused starts; a server that has to keep running goes through test::ServerProcess.
 * An import reads CSV from standard input, and an export writes to standard output or to the file
 * named by --out. The tests expect status 0 for success, 1 for a refused run and 2 for a password
 * on the command line.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "BoardCsv.h"
#include "ServerProcess.h"
#include "TestSupport.h"

// POSIX leaves this declaration to the program. Passing it to posix_spawn gives the child the
// environment of the test.
extern char** environ;

namespace ranking {
namespace {

// One run of ranking-server with standard input and output from and to files; its standard error
// and exit status.
struct ToolRun {
  // Holds the exit code, or 128 plus the signal number when the child was killed.
  int status = -1;
  std::string errors;
};

ToolRun runTool(const std::vector<std::string>& arguments, const std::string& input = "/dev/null",
                const std::string& output = "/dev/null") {
  // Has to live until the return statement has read the error file, since the directory belongs to
  // this object.
  test::TemporaryDirectory scratch;
  const std::string errorFile = (scratch / "stderr").string();
  posix_spawn_file_actions_t actions;
  // The opens are carried out in the child, so the test's own standard streams stay untouched.
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> command{RANKING_SERVER_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv holds pointers into the strings of command, so command must not change or go away before
  // the spawn. The null pointer added below ends the list.
  for (auto& argument : command) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // Returns an error number instead of setting errno, so anything but 0 means no child exists to
  // wait for.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start ranking-server");
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by signal 9 is reported as 137, the way shells do it, so a crash cannot be
  // mistaken for status 0, 1 or 2.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), test::fileBytes(errorFile)};
}

// Already in CSV quotes, because the parameter part of the hash contains commas.
constexpr const char* HASH = "\"$argon2id$v=19$m=65536,t=2,p=1$YWFhYWFhYWE$aGFzaGE\"";

// The rows stand in board order, 20 before 10, and in the form the export writes, so the same text
// serves as input and as expected output.
std::string twoRows() {
  return std::string(BoardCsv::HEADER) + "\r\n" + "a@example.com,Anna,20,1,0,0,0,android,2026-01-01T00:00:00Z," + HASH +
         "\r\n" + "b@example.com,Bert,10,2,0,0,0,android,2026-01-01T00:00:00Z," + HASH + "\r\n";
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  // The stream is flushed and closed when the function returns, before a child opens the file.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TEST(BoardToolProcessTest, ImportThenExportToAFileThatOnlyTheOwnerMayRead) {
  test::TemporaryDirectory directory;
  const std::string database = (directory / "board.sqlite3").string();
  writeFile(directory / "in.csv", twoRows());
  const ToolRun imported = runTool({"import", "--db", database}, (directory / "in.csv").string());
  EXPECT_EQ(imported.status, 0) << imported.errors;
  EXPECT_NE(imported.errors.find("imported 2 rows"), std::string::npos) << imported.errors;

  const std::string out = (directory / "out.csv").string();
  writeFile(out, "an older, longer file that the export replaces whole\n");
  // Opens the existing file to other readers first. The mode passed when creating a file has no
  // effect on one that already exists, so the check for 0600 below shows that the export deals
  // with this case too.
  chmod(out.c_str(), 0644);
  const ToolRun exported = runTool({"export", "--db", database, "--out", out});
  EXPECT_EQ(exported.status, 0) << exported.errors;
  EXPECT_EQ(test::fileBytes(out), twoRows());
  struct stat status {};
  ASSERT_EQ(stat(out.c_str(), &status), 0);
  // The mask drops the file type bits, which st_mode holds beside the permissions.
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // Without --out the rows go to standard output, and the notice about their content must go to
  // standard error so that the CSV stays intact.
  const ToolRun toStandardOutput = runTool({"export", "--db", database}, "/dev/null", (directory / "std.csv").string());
  EXPECT_EQ(toStandardOutput.status, 0);
  EXPECT_EQ(test::fileBytes(directory / "std.csv"), twoRows());
  EXPECT_NE(toStandardOutput.errors.find("e-mail addresses and password hashes"), std::string::npos)
      << toStandardOutput.errors;
}

TEST(BoardToolProcessTest, ABadFileIsRefusedWithItsLineAndTheBoardStaysAsItWas) {
  test::TemporaryDirectory directory;
  const std::string database = (directory / "board.sqlite3").string();
  writeFile(directory / "in.csv", twoRows());
  ASSERT_EQ(runTool({"import", "--db", database}, (directory / "in.csv").string()).status, 0);
  writeFile(directory / "bad.csv", std::string(BoardCsv::HEADER) + "\r\n" +
                                       "c@example.com,Cleo,900,0,0,0,0,android,2026-01-01T00:00:00Z," + HASH + "\r\n" +
                                       "d@example.com,Dora,800,9,0,0,0,android,2026-01-01T00:00:00Z," + HASH + "\r\n");
  const ToolRun refused = runTool({"import", "--db", database}, (directory / "bad.csv").string());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.errors.find("line 3: hero"), std::string::npos) << refused.errors;
  EXPECT_NE(refused.errors.find("nothing imported"), std::string::npos) << refused.errors;
  const ToolRun exported = runTool({"export", "--db", database}, "/dev/null", (directory / "after.csv").string());
  EXPECT_EQ(test::fileBytes(directory / "after.csv"), twoRows());
}

TEST(BoardToolProcessTest, ASecondProcessOnTheSameSqliteFileRefusesToStartAndSoDoesAnImport) {
  test::TemporaryDirectory directory;
  const std::string database = (directory / "board.sqlite3").string();
  test::ServerProcess first({"--listen", "127.0.0.1:0", "--db", database, "--hash-cost", "interactive"});
  // Without this wait the second process could reach the database before the first has claimed it.
  ASSERT_TRUE(first.waitForLine(std::regex("listening on")));

  // Port 0 lets the system pick a free port, so this start cannot fail over the address and the
  // refusal must concern the database file.
  const ToolRun second = runTool({"--listen", "127.0.0.1:0", "--db", database});
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.errors.find("another ranking-server already serves " + database), std::string::npos)
      << second.errors;
  writeFile(directory / "in.csv", twoRows());
  // The import would write to the board, so it is refused just like a second server, even though
  // its CSV is valid.
  const ToolRun import = runTool({"import", "--db", database}, (directory / "in.csv").string());
  EXPECT_EQ(import.status, 1);
  EXPECT_NE(import.errors.find("another ranking-server already serves"), std::string::npos) << import.errors;
  // A read-only export may run beside the server.
  EXPECT_EQ(runTool({"export", "--db", database}).status, 0);
}

TEST(BoardToolProcessTest, SecretsStayOffTheCommandLine) {
  // The password inside the Redis URL has to stop the run with status 2, and the message points to
  // the environment variable to use instead.
  const ToolRun redisPassword = runTool({"--db", "postgresql://ranking@127.0.0.1:1/board", "--redis",
                                         "redis://:Walrus-Copper@127.0.0.1:6379"});
  EXPECT_EQ(redisPassword.status, 2);
  EXPECT_NE(redisPassword.errors.find("REDIS_PASSWORD"), std::string::npos) << redisPassword.errors;
  // An error text that quoted the argument would carry the password into whatever collects
  // standard error.
  EXPECT_EQ(redisPassword.errors.find("Walrus"), std::string::npos) << redisPassword.errors;
  test::TemporaryDirectory directory;
  // This URL has no password, so the run gets past the previous refusal and fails on the
  // combination with SQLite, with status 1 instead of 2.
  const ToolRun redisOnSqlite = runTool({"--db", (directory / "b.sqlite3").string(), "--redis", "redis://127.0.0.1"});
  EXPECT_EQ(redisOnSqlite.status, 1);
  EXPECT_NE(redisOnSqlite.errors.find("--redis goes with a PostgreSQL database"), std::string::npos)
      << redisOnSqlite.errors;
}

}  // namespace
}  // namespace ranking
