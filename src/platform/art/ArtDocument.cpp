/*
 * Turns SVG text into a checked list of numbered frames and cuts smaller SVG texts out of it.
 * Parsing goes from well-formedness to the work bounds, then to the frame rules, and last records
 * which part of the file refers to which other part. That record lets an excerpt carry just the
 * frames asked for and what they lead to. The parsed tree sits behind a shared pointer to const,
 * so copies of a document share it and excerpts only read it.
 */
#include "platform/art/ArtDocument.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

namespace art {

// The parsed file, and for cutting excerpts its parts: the frames and the definitions (direct children
// of a top-level <defs> carrying an id), each with the parts it refers to.
struct ArtDocument::Source {
  // Owns the tree; the nodes in the vectors below are mere handles into it and are valid only as
  // long as it lives.
  pugi::xml_document xml;
  std::vector<pugi::xml_node> frameNodes;           // part k - 1 is frame k
  std::vector<pugi::xml_node> definitionNodes;      // part frameCount + i is definition i
  // Indexed by part, holding part indexes in the same numbering. A part never lists itself.
  std::vector<std::set<std::size_t>> partReferences;
  std::vector<std::size_t> frameBytes;              // markup size of each frame
};

namespace {

// Ids an element refers to: href="#id", xlink:href="#id" and url(#id) in any attribute.
template <typename Visit>
void forEachReference(const pugi::xml_node& node, Visit&& visit) {
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    std::string_view value = attribute.value();
    std::string_view name = attribute.name();
    if ((name == "href" || name == "xlink:href") && value.size() > 1 && value.front() == '#') visit(value.substr(1));
    for (std::size_t at = value.find("url(#"); at != std::string_view::npos; at = value.find("url(#", at + 1)) {
      // For url(#a) found at 0 the bracket is at 6, so one character from position 5 is taken,
      // giving a. Without a closing bracket the rest of the value is given up.
      std::size_t end = value.find(')', at);
      if (end == std::string_view::npos) break;
      std::string_view id = value.substr(at + 5, end - at - 5);
      while (!id.empty() && (id.back() == '\'' || id.back() == '"' || id.back() == ' ')) id.remove_suffix(1);
      visit(id);
    }
  }
}

// Every element of the subtree, the node itself first, without recursion: hostile files nest deeper
// than any stack.
template <typename Visit>
void forEachElement(const pugi::xml_node& top, Visit&& visit) {
  std::vector<pugi::xml_node> pending{top};
  while (!pending.empty()) {
    pugi::xml_node node = pending.back();
    pending.pop_back();
    if (node.type() != pugi::node_element) continue;
    visit(node);
    // Pushed last to first, so the stack hands children back in document order.
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) pending.push_back(child);
  }
}

// The ids are copied into strings, and the set folds repeated references into one.
void collectReferences(const pugi::xml_node& node, std::set<std::string>& references) {
  forEachElement(node, [&](const pugi::xml_node& element) {
    forEachReference(element, [&](std::string_view id) { references.emplace(id); });
  });
}

// Records which part holds each nested id; despite its name, frame may also be the index of a
// definition. The node's own id is left to the caller, and emplace keeps the first owner when an
// id occurs twice.
void collectIds(const pugi::xml_node& node, std::size_t frame, std::map<std::string, std::size_t>& owners) {
  forEachElement(node, [&](const pugi::xml_node& element) {
    if (element == node) return;
    if (const char* id = element.attribute("id").value(); *id) owners.emplace(id, frame);
  });
}

// Where in the file a node lies, for the reason of an error: its top-level element (a frame or a
// definition holder) by id or name.
std::string placeOf(const pugi::xml_node& root, pugi::xml_node node) {
  while (node && node.parent() && node.parent() != root) node = node.parent();
  if (const char* id = node.attribute("id").value(); *id) return id;
  return std::string("<") + node.name() + ">";
}

// The bounds on depth, elements and references, checked before anything walks the tree recursively or
// hands it to the SVG library. Empty when the file keeps to them, else the reason.
std::string checkBounds(const pugi::xml_node& root) {
  std::size_t elements = 0;
  std::map<std::string_view, pugi::xml_node> ids;
  // The root counts as level 1, so a path in a group directly under it is at level 3. Level 64 is
  // accepted and level 65 refused.
  std::vector<std::pair<pugi::xml_node, std::size_t>> pending{{root, 1}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (node.type() != pugi::node_element) continue;
    if (depth > ArtDocument::MAX_DEPTH) {
      return "elements nest more than " + std::to_string(ArtDocument::MAX_DEPTH) + " levels deep in " + placeOf(root, node);
    }
    if (++elements > ArtDocument::MAX_ELEMENTS) {
      return "it has more than " + std::to_string(ArtDocument::MAX_ELEMENTS) + " elements (passed in " +
             placeOf(root, node) + ")";
    }
    // With duplicate ids the first element in document order wins, which matches how parse()
    // assigns owners.
    if (const char* id = node.attribute("id").value(); *id) ids.emplace(id, node);
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) pending.push_back({child, depth + 1});
  }

  // Following every reference as the SVG library would, counting what it draws: a fan-out of
  // references to references grows without bound long before the file does, and a loop never ends,
  // so the count stops at the bound either way.
  std::size_t expanded = 0;
  for (pugi::xml_node top = root.first_child(); top; top = top.next_sibling()) {
    // Definitions at the top level cost nothing by themselves; they are counted when a reference
    // pulls them in.
    if (top.type() != pugi::node_element || std::string_view(top.name()) == "defs") continue;
    std::vector<pugi::xml_node> drawing{top};
    while (!drawing.empty()) {
      pugi::xml_node node = drawing.back();
      drawing.pop_back();
      if (node.type() != pugi::node_element) continue;
      // There is deliberately no visited set, since each use is drawn again: three use elements
      // pointing at a group of 10 elements count as 33. The counter runs on across all top-level
      // elements, so the bound covers the whole file.
      if (++expanded > ArtDocument::MAX_EXPANDED_ELEMENTS) {
        return "its references expand to more than " + std::to_string(ArtDocument::MAX_EXPANDED_ELEMENTS) +
               " elements (passed in " + placeOf(root, top) + ")";
      }
      for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) drawing.push_back(child);
      forEachReference(node, [&](std::string_view id) {
        auto target = ids.find(id);
        if (target != ids.end()) drawing.push_back(target->second);
      });
    }
  }
  return {};
}

// Measures how long a node's markup is without storing it.
struct ByteCounter : pugi::xml_writer {
  std::size_t bytes = 0;
  void write(const void*, size_t size) override { bytes += size; }
};

struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// A length as the art writes it: a plain number, optionally in px.
std::optional<double> parseLength(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Accepts " 12px " as 12 but refuses "12 px", "50%" and an empty text, because the number must
  // fill everything that remains.
  if (text.size() > 2 && text.substr(text.size() - 2) == "px") text.remove_suffix(2);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::size_t> frameNumberOf(std::string_view id) {
  std::string_view prefix = ArtDocument::FRAME_ID_PREFIX;
  if (id.substr(0, prefix.size()) != prefix) return std::nullopt;
  id.remove_prefix(prefix.size());
  std::size_t number = 0;
  auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), number);
  // Only the spelling that frameId() produces is accepted: frame-12 gives 12, while frame-0,
  // frame-012, frame-1a and a number too large for size_t give nothing. An empty rest already
  // fails in from_chars, so front() is not reached for it.
  if (ec != std::errc() || end != id.data() + id.size() || number == 0 || id.front() == '0') return std::nullopt;
  return number;
}

}  // namespace

int FrameSize::pixelWidth() const { return static_cast<int>(std::ceil(width)); }
int FrameSize::pixelHeight() const { return static_cast<int>(std::ceil(height)); }

std::optional<ArtDocument> ArtDocument::read(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  // The error_code overload does not throw, so a failing lookup, like a directory, is reported as
  // a missing file.
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = "the file is missing";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    error = "the file cannot be read";
    return std::nullopt;
  }
  return parse(text.str(), error);
}

std::optional<ArtDocument> ArtDocument::parse(const std::string& svgText, std::string& error) {
  auto source = std::make_shared<Source>();
  pugi::xml_document& xml = source->xml;
  // load_buffer parses its own copy, so the tree does not depend on svgText staying alive.
  pugi::xml_parse_result parsed = xml.load_buffer(svgText.data(), svgText.size());
  if (!parsed) {
    error = std::string("malformed SVG: ") + parsed.description() + " at byte " + std::to_string(parsed.offset);
    return std::nullopt;
  }
  pugi::xml_node root = xml.document_element();
  if (std::string_view(root.name()) != "svg") {
    error = std::string("malformed SVG: the root element is <") + root.name() + ">, not <svg>";
    return std::nullopt;
  }
  // Has to precede the other walks, which may then rely on the limits for depth and element count.
  if (std::string beyond = checkBounds(root); !beyond.empty()) {
    error = std::move(beyond);
    return std::nullopt;
  }

  // Text would be drawn with whatever fonts the player's machine has; the art carries its glyphs as paths.
  if (pugi::xml_node text = root.find_node([](const pugi::xml_node& node) { return std::string_view(node.name()) == "text"; })) {
    pugi::xml_node frame = text;
    while (frame.parent() != root && frame.parent()) frame = frame.parent();
    const char* where = frame.attribute("id").value();
    error = std::string("it holds a <text> element") + (*where ? std::string(" in ") + where : std::string()) +
            "; text in the art must be converted to paths";
    return std::nullopt;
  }

  ArtDocument document;
  auto width = parseLength(root.attribute("width").value());
  auto height = parseLength(root.attribute("height").value());
  // Both lengths must be usable. With width="100%" the viewBox decides instead, so "0 0 800 480"
  // gives 800 x 480.
  if (width && height) {
    document.documentWidth = *width;
    document.documentHeight = *height;
  } else {
    std::istringstream viewBox(root.attribute("viewBox").value());
    double x = 0, y = 0, w = 0, h = 0;
    if (viewBox >> x >> y >> w >> h) {
      document.documentWidth = w;
      document.documentHeight = h;
    }
  }

  // Keyed by number, so frames may stand in any order in the file and still come out ascending
  // below.
  std::map<std::size_t, std::pair<FrameSize, pugi::xml_node>> found;
  for (pugi::xml_node child : root.children("g")) {
    auto number = frameNumberOf(child.attribute("id").value());
    // Groups without a frame id are no error; they count as shared content that each excerpt
    // keeps.
    if (!number) continue;
    std::string id = frameId(*number);
    if (found.count(*number)) {
      error = id + " appears twice";
      return std::nullopt;
    }
    FrameSize size;
    for (auto [attribute, target] : {std::pair{"data-width", &size.width}, std::pair{"data-height", &size.height}}) {
      pugi::xml_attribute value = child.attribute(attribute);
      if (!value) {
        error = id + " has no " + attribute;
        return std::nullopt;
      }
      auto length = parseLength(value.value());
      if (!length || *length <= 0 || *length > MAX_FRAME_SIDE) {
        error = id + " has an unusable " + attribute + " '" + value.value() + "' (a number above 0, at most " +
                std::to_string(static_cast<int>(MAX_FRAME_SIDE)) + ")";
        return std::nullopt;
      }
      *target = *length;
    }
    // Both sides can be within their limit while the area is not: 4096 x 1024 is exactly the
    // maximum, 4096 x 1025 is refused.
    if (size.width * size.height > MAX_FRAME_PIXELS) {
      error = id + " is " + std::to_string(size.pixelWidth()) + " x " + std::to_string(size.pixelHeight()) +
              " pixels, more than the " + std::to_string(static_cast<long long>(MAX_FRAME_PIXELS)) + " a frame may have";
      return std::nullopt;
    }
    found.emplace(*number, std::pair{size, child});
  }
  for (const auto& [number, frame] : found) {
    std::size_t expected = document.frames.size() + 1;
    // Numbers arrive ascending and unique, so a mismatch is always a gap: 1, 2, 4 reports frame-3
    // as missing. A file with no frames passes with a count of 0.
    if (number != expected) {
      error = frameId(expected) + " is missing (the frames stop before " + frameId(number) + ")";
      return std::nullopt;
    }
    document.frames.push_back(frame.first);
    source->frameNodes.push_back(frame.second);
  }

  // What each part needs beside itself: the parts holding the ids it refers to.
  for (pugi::xml_node defs : root.children("defs")) {
    for (pugi::xml_node definition : defs.children()) {
      if (*definition.attribute("id").value()) source->definitionNodes.push_back(definition);
    }
  }
  std::vector<pugi::xml_node> parts = source->frameNodes;
  parts.insert(parts.end(), source->definitionNodes.begin(), source->definitionNodes.end());
  std::map<std::string, std::size_t> owners;
  for (std::size_t part = 0; part < parts.size(); ++part) {
    // The part's own id is entered before its nested ones, and an id already claimed by an earlier
    // part stays with that part.
    owners.emplace(parts[part].attribute("id").value(), part);
    collectIds(parts[part], part, owners);
  }
  for (const pugi::xml_node& frame : source->frameNodes) {
    ByteCounter counter;
    // Uses the same raw format as excerpt(), so indentation does not add to a frame's weight.
    frame.print(counter, "", pugi::format_raw);
    source->frameBytes.push_back(counter.bytes);
  }
  source->partReferences.resize(parts.size());
  // A separate pass, because a frame may refer to a definition or a later frame whose ids are
  // known only once owners is complete.
  for (std::size_t part = 0; part < parts.size(); ++part) {
    std::set<std::string> references;
    collectReferences(parts[part], references);
    for (const auto& id : references) {
      auto owner = owners.find(id);
      // Ids that no part holds are skipped, as are references that stay inside the part.
      if (owner != owners.end() && owner->second != part) source->partReferences[part].insert(owner->second);
    }
  }
  document.source = std::move(source);
  return document;
}

double ArtDocument::drawingCost(std::size_t frameNumber) const {
  const FrameSize& size = frame(frameNumber);
  // 64 design pixels weigh as much as one byte of markup, so an 800 x 480 frame adds 6000.
  return static_cast<double>(source->frameBytes.at(frameNumber - 1)) + size.width * size.height / 64;
}

std::string ArtDocument::excerpt(std::size_t firstFrame, std::size_t lastFrame) const {
  std::set<std::size_t> wanted;
  std::vector<std::size_t> pending;
  // Turns frame numbers into part indexes. lastFrame must not exceed frameCount(), since the
  // indexes after the frames belong to definitions.
  for (std::size_t number = firstFrame; number <= lastFrame; ++number) pending.push_back(number - 1);
  while (!pending.empty()) {
    std::size_t part = pending.back();
    pending.pop_back();
    // Doubles as the visited check: a part reached twice is expanded once, so references that form
    // a loop still end.
    if (!wanted.insert(part).second) continue;
    for (std::size_t needed : source->partReferences[part]) pending.push_back(needed);
  }
  // Looks nodes up by the address of their tree object, which is the same for each handle to a
  // node.
  std::map<pugi::xml_node_struct*, std::size_t> partOf;
  for (std::size_t frame = 0; frame < source->frameNodes.size(); ++frame) {
    partOf.emplace(source->frameNodes[frame].internal_object(), frame);
  }
  for (std::size_t definition = 0; definition < source->definitionNodes.size(); ++definition) {
    partOf.emplace(source->definitionNodes[definition].internal_object(), source->frameNodes.size() + definition);
  }
  // A part is kept when it is wanted; whatever is not a part (styles, unnamed definitions) always is.
  auto keep = [&](const pugi::xml_node& node) {
    auto part = partOf.find(node.internal_object());
    return part == partOf.end() || wanted.count(part->second) > 0;
  };

  pugi::xml_document cut;
  pugi::xml_node original = source->xml.document_element();
  pugi::xml_node root = cut.append_child(original.name());
  // The root's attributes carry the viewBox and namespace declarations such as the one for xlink,
  // which the copied children may depend on.
  for (const pugi::xml_attribute& attribute : original.attributes()) root.append_copy(attribute);
  for (const pugi::xml_node& child : original.children()) {
    if (std::string_view(child.name()) == "defs") {
      pugi::xml_node defs = root.append_child("defs");
      for (const pugi::xml_attribute& attribute : child.attributes()) defs.append_copy(attribute);
      for (const pugi::xml_node& definition : child.children()) {
        if (keep(definition)) defs.append_copy(definition);
      }
    } else if (keep(child)) {
      // Frames keep their ids, so an excerpt starting at frame 5 still calls it frame-5; parse()
      // would refuse such a text, as it expects frame-1 first.
      root.append_copy(child);
    }
  }
  StringWriter writer;
  cut.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
  return writer.text;
}
}  // namespace art
