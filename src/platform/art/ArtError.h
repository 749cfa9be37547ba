#pragma once
#include <filesystem>
#include <string>

namespace art {

// Why a piece of art (or a font) could not be built: what, from which file, and why.
struct ArtError {
  std::string symbol;
  std::filesystem::path file;
  std::string reason;

  // One line for the player: "cannot build MEDIA_QuibSheet from /…/MEDIA_QuibSheet.svg: the file is missing".
  std::string message() const { return "cannot build " + symbol + " from " + file.string() + ": " + reason; }
};

}  // namespace art
