// Art files of any shape, and two generated shapes that attack the bounds directly: elements nested
// as deep as the input says, and a graph of definitions that refer to each other (fan-outs, loops).
// Reading must end with a frame list or a reason, never by a crash or an endless walk; a document that
// is read keeps every frame inside the bounds, and its excerpt of all frames reads back the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/art/ArtDocument.h"

namespace {

using fuzz_support::require;

// kMaxValue is the name FuzzedDataProvider::ConsumeEnum looks for.
enum class Shape { RAW_TEXT, NESTED, REFERENCE_GRAPH, kMaxValue = REFERENCE_GRAPH };

// A few input bytes choose the depth, so even a tiny input reaches it. At the limit the "g"
// elements alone make 700,000 bytes of markup, seven for each pair of tags.
constexpr std::size_t MAX_GENERATED_DEPTH = 100'000;
// Small counts are enough to punish a reader that follows every reference: 40 groups that each
// refer 16 times to the next would unfold into 16^39 copies of the last.
constexpr unsigned MAX_DEFINITIONS = 40;
constexpr unsigned MAX_REFERENCES_EACH = 16;

// Leaves the group open, so the caller must append its closing tag. The sizes are written with six
// decimals, 8 as "8.000000".
std::string frameOpen(double width, double height) {
  return "<g id=\"frame-1\" data-width=\"" + std::to_string(width) + "\" data-height=\"" + std::to_string(height) + "\">";
}

std::string nested(FuzzedDataProvider& input) {
  const std::size_t depth = input.ConsumeIntegralInRange<std::size_t>(0, MAX_GENERATED_DEPTH);
  const std::string element = input.ConsumeBool() ? "g" : "svg";
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">" + frameOpen(8, 8);
  for (std::size_t i = 0; i < depth; ++i) svg += "<" + element + ">";
  svg += "<rect width=\"1\" height=\"1\"/>";
  // Every opened element is closed again, so the markup stays well-formed and depth is the one
  // thing that is unusual about it. A depth of 0 leaves a plain frame with one rectangle.
  for (std::size_t i = 0; i < depth; ++i) svg += "</" + element + ">";
  return svg + "</g></svg>";
}

std::string referenceGraph(FuzzedDataProvider& input) {
  // At least one definition, since the targets are drawn from 0 to definitions - 1 and an unsigned
  // 0 would wrap around there.
  const unsigned definitions = input.ConsumeIntegralInRange<unsigned>(1, MAX_DEFINITIONS);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                    "width=\"8\" height=\"8\"><defs>";
  auto reference = [&](unsigned target) {
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
      case 0: return "<use href=\"#d" + std::to_string(target) + "\"/>";
      case 1: return "<use xlink:href=\"#d" + std::to_string(target) + "\"/>";
      default: return "<rect width=\"1\" height=\"1\" fill=\"url(#d" + std::to_string(target) + ")\"/>";
    }
  };
  for (unsigned d = 0; d < definitions; ++d) {
    svg += "<g id=\"d" + std::to_string(d) + "\">";
    const unsigned count = input.ConsumeIntegralInRange<unsigned>(0, MAX_REFERENCES_EACH);
    // The target may be the group itself, an earlier one or one not yet written, which is how
    // loops and forward references arise: d0 may use d2 while d2 uses d0.
    for (unsigned r = 0; r < count; ++r) svg += reference(input.ConsumeIntegralInRange<unsigned>(0, definitions - 1));
    svg += "</g>";
  }
  svg += "</defs>" + frameOpen(8, 8);
  // The frame needs references of its own, or the definitions would not be reached from anything
  // that is drawn.
  const unsigned count = input.ConsumeIntegralInRange<unsigned>(0, MAX_REFERENCES_EACH);
  for (unsigned r = 0; r < count; ++r) svg += reference(input.ConsumeIntegralInRange<unsigned>(0, definitions - 1));
  return svg + "</g></svg>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider input(bytes, size);
  std::string svg;
  // The provider takes integers from the end of the input and strings from its front. The shape
  // costs one byte, so a raw text is the input without its last byte.
  switch (input.ConsumeEnum<Shape>()) {
    case Shape::RAW_TEXT: svg = input.ConsumeRemainingBytesAsString(); break;
    case Shape::NESTED: svg = nested(input); break;
    case Shape::REFERENCE_GRAPH: svg = referenceGraph(input); break;
  }

  std::string error;
  std::optional<art::ArtDocument> document = art::ArtDocument::parse(svg, error);
  if (!document) {
    require(!error.empty(), "a refused file says why");
    return 0;
  }
  for (std::size_t frame = 1; frame <= document->frameCount(); ++frame) {
    const art::FrameSize& frameSize = document->frame(frame);
    require(frameSize.width > 0 && frameSize.height > 0, "a frame has a size");
    require(frameSize.width <= art::ArtDocument::MAX_FRAME_SIDE && frameSize.height <= art::ArtDocument::MAX_FRAME_SIDE,
            "a frame's sides keep to the bound");
    require(frameSize.width * frameSize.height <= art::ArtDocument::MAX_FRAME_PIXELS, "a frame's pixels keep to the bound");
    require(std::isfinite(document->drawingCost(frame)), "a frame's cost is finite");
  }
  // A file without frames may be accepted, but it has no first frame for an excerpt to start at.
  if (document->frameCount() == 0) return 0;
  std::string again;
  std::optional<art::ArtDocument> excerpt = art::ArtDocument::parse(document->excerpt(1, document->frameCount()), again);
  require(excerpt.has_value(), "the excerpt of every frame reads back");
  require(excerpt->frameCount() == document->frameCount(), "the excerpt keeps every frame");
  // The equal counts checked above let one index serve both documents. The sizes must match
  // exactly, so an excerpt may not round them.
  for (std::size_t frame = 1; frame <= document->frameCount(); ++frame) {
    require(excerpt->frame(frame).width == document->frame(frame).width &&
                excerpt->frame(frame).height == document->frame(frame).height,
            "the excerpt keeps every frame's size");
  }
  return 0;
}
