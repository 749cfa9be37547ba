#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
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
  // The window's drawable size (headless too); nothing keeps the default 800 x 480.
  static constexpr int MAX_WINDOW_SIDE = 16384;
  std::optional<std::pair<int, int>> windowSize;
  // Presented frames per second; nothing: the display's rate (headless: 30).
  static constexpr std::uint64_t MAX_PRESENT_HZ = 1000;
  std::optional<unsigned> presentHz;
  std::optional<std::filesystem::path> presentLog;
  // The texture budget in MiB; nothing keeps the game's default.
  std::optional<std::uint64_t> textureBudgetMiB;
  bool showHelp = false;

  // Nothing on a bad command line; the one-line reason is in error.
  static std::optional<CommandLine> parse(const std::vector<std::string>& args, std::string& error);
  static std::string usage();
};

}  // namespace automation
