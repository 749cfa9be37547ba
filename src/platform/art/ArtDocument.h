#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace art {

// The outer size of one frame in design units, as the art file states it (data-width, data-height).
struct FrameSize {
  double width = 0;
  double height = 0;

  // The bitmap a frame is drawn into: each side rounded up to a whole pixel.
  int pixelWidth() const;
  int pixelHeight() const;
};

// What an art file says about itself before anything is drawn: the document's size and its frames,
// the direct children <g id="frame-N" data-width=".." data-height=".."> numbered 1, 2, 3 ... without gaps.
class ArtDocument {
 public:
  // Larger frames are a mistake in the art, not something to allocate for.
  static constexpr double MAX_FRAME_SIDE = 4096;
  // Bounds on the work a file may hand to the SVG library, whose calls cannot be cancelled: far above
  // the game's own art (at most 7 levels deep, 2,100 elements, 4,100 once references are followed,
  // frames of 800 x 480), so only a broken or hostile file meets them. Counted, not timed, so every
  // machine draws the same line.
  static constexpr std::size_t MAX_DEPTH = 64;
  static constexpr std::size_t MAX_ELEMENTS = 100'000;
  // Elements drawn once every <use> and url(#...) reference is followed, over all frames.
  static constexpr std::size_t MAX_EXPANDED_ELEMENTS = 250'000;
  static constexpr double MAX_FRAME_PIXELS = 2048.0 * 2048.0;
  static constexpr const char* FRAME_ID_PREFIX = "frame-";

  // Nothing when the file is missing, not well-formed, breaks the frame rules or passes a bound above;
  // the reason is in error, naming the frame (or definition) where it was found.
  static std::optional<ArtDocument> read(const std::filesystem::path& file, std::string& error);
  static std::optional<ArtDocument> parse(const std::string& svgText, std::string& error);

  std::size_t frameCount() const { return frames.size(); }
  // frameNumber counts from 1, as the ids do.
  const FrameSize& frame(std::size_t frameNumber) const { return frames.at(frameNumber - 1); }
  static std::string frameId(std::size_t frameNumber) { return FRAME_ID_PREFIX + std::to_string(frameNumber); }

  // The document's own size (width/height, else its viewBox); zero when it states neither.
  double documentWidth = 0;
  double documentHeight = 0;

  // The file cut down to the frames first to last: everything that is not a frame (definitions,
  // styles) stays, and so do other frames these ones refer into. Parsing an excerpt costs what its
  // frames cost, so several threads can share one file without each parsing all of it.
  std::string excerpt(std::size_t firstFrame, std::size_t lastFrame) const;
  // How much drawing the frame takes, as a weight for sharing work out; its markup dominates.
  double drawingCost(std::size_t frameNumber) const;

 private:
  struct Source;
  std::shared_ptr<const Source> source;
  std::vector<FrameSize> frames;
};

}  // namespace art
