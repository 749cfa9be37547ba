#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace automation {

// The game's command line (tests and tools rely on these options).
struct CommandLine {
  bool headless = false;
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> assetsDir;
  std::optional<std::uint64_t> seed;
  bool fixedStep = false;
  std::optional<std::uint64_t> frames;
  std::optional<std::string> screen;
  std::optional<unsigned> hero;
  std::optional<std::filesystem::path> inputScript;
  std::optional<std::filesystem::path> trace;
  std::optional<std::filesystem::path> screenshot;
  std::uint64_t screenshotAt = 1;
  bool autoplay = false;
  std::optional<std::string> rankingUrl;
  std::optional<std::filesystem::path> contactSheet;
  bool showHelp = false;

  // Nothing on a bad command line; the one-line reason is in error.
  static std::optional<CommandLine> parse(const std::vector<std::string>& args, std::string& error);
  static std::string usage();
};

}  // namespace automation
