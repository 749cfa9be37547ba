#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// The result of running the real game binary.
struct GameRun {
  int exitStatus = -1;
  std::string errorOutput;  // standard error
};

// Runs the built game with these arguments (its assets from the build tree), waits for it and returns
// its exit status and standard error.
GameRun runGame(const std::vector<std::string>& args);
// The same for another program of the build.
GameRun runProgram(const std::string& binary, const std::vector<std::string>& args);

// A fresh, empty folder under the system's temporary folder, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return dir; }
  std::filesystem::path operator/(const std::string& name) const { return dir / name; }

 private:
  std::filesystem::path dir;
};

// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& content);

// Width and height from a PNG file's header; false when it is not a PNG.
bool pngSize(const std::filesystem::path& file, int& width, int& height);

}  // namespace testing_support
