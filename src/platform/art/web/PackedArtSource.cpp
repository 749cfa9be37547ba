// The browser's art: frames rasterised when the page was built (quib-art-pack), fetched at the one
// scale the page uses and decoded by the browser's own image decoder off the game's thread. Nothing
// here waits: a build is a set of sheets under way, and the frame loop asks whether they have come.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/art/ArtPack.h"
#include "platform/art/ArtSource.h"

namespace {

// The index and start image the page fetched before the game started (web/shell/art.js).
EM_JS(int, quib_art_index_size, (), {
  const art = Module.quibArt;
  return art && art.index ? art.index.length : -1;
});
// Needs room for quib_art_index_size bytes, and may be called only when that size was not
// negative.
EM_JS(void, quib_art_index_copy, (char* out), { HEAPU8.set(Module.quibArt.index, out); });
// The text is allocated with malloc, one byte longer for the terminator; the caller must free it,
// which takeString does.
EM_JS(char*, quib_art_failure, (), {
  const text = (Module.quibArt && Module.quibArt.failure) || "the page did not load the art (web/shell/art.js)";
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
// 0 means there is no start image. Ask this first: the width, height and copy calls below read the
// image without checking for it.
EM_JS(int, quib_art_start_scale, (), {
  const start = Module.quibArt && Module.quibArt.start;
  return start ? start.scale : 0;
});
EM_JS(int, quib_art_start_width, (), { return Module.quibArt.start.width; });
EM_JS(int, quib_art_start_height, (), { return Module.quibArt.start.height; });
EM_JS(void, quib_art_start_copy, (unsigned char* out), { HEAPU8.set(Module.quibArt.start.pixels, out); });

// Sheets under way belong to a group, one per build, whose results wait in the page until taken.
EM_JS(int, quib_art_group_open, (), { return Module.quibArt.openGroup(); });
EM_JS(void, quib_art_group_close, (int group), { Module.quibArt.closeGroup(group); });
// The URL is turned into a JavaScript string during the call, so the caller's buffer may go
// afterwards.
EM_JS(void, quib_art_fetch, (int group, int slot, const char* url), {
  Module.quibArt.fetchSheet(group, slot, UTF8ToString(url));
});
// The group's oldest result: its slot, or -1 when none has come; its parts stay for the calls below.
EM_JS(int, quib_art_take, (int group), { return Module.quibArt.take(group); });
// -1 marks a result without pixels, whose reason is then fetched with quib_art_taken_error.
EM_JS(int, quib_art_taken_width, (), { return Module.quibArt.taken.pixels ? Module.quibArt.taken.width : -1; });
EM_JS(int, quib_art_taken_height, (), { return Module.quibArt.taken.height; });
// Drops the result once copied, so its width and height must be read before this.
EM_JS(void, quib_art_taken_copy, (unsigned char* out), {
  HEAPU8.set(Module.quibArt.taken.pixels, out);
  Module.quibArt.taken = null;
});
// Drops the result as well; the returned text must be freed by the caller.
EM_JS(char*, quib_art_taken_error, (), {
  const text = Module.quibArt.taken.error || "cannot decode it";
  Module.quibArt.taken = null;
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

// Copies the text and frees the page's allocation; null gives an empty string.
std::string takeString(char* text) {
  std::string copy = text ? text : "";
  std::free(text);
  return copy;
}

// A canvas reads back R, G, B, A bytes; textures keep ARGB words. Turned in place, since a sheet's
// pixels are tens of megabytes and a page's memory never shrinks again.
void rgbaToArgb(std::vector<std::uint32_t>& pixels) {
  // Green and alpha stay while red and blue change places: bytes 11 22 33 FF read as 0xFF332211
  // and become 0xFF112233.
  for (std::uint32_t& pixel : pixels) {
    // Little-endian: the bytes R, G, B, A read as 0xAABBGGRR.
    pixel = (pixel & 0xff00ff00u) | ((pixel & 0xffu) << 16) | ((pixel >> 16) & 0xffu);
  }
}

constexpr const char* ART_URL = "art/";

// A null index means loading failed and error says why. The index is shared so that a pending
// build can keep it alive.
struct LoadedIndex {
  std::shared_ptr<const art::ArtPackIndex> index;
  std::string error;
};

LoadedIndex loadIndex() {
  LoadedIndex loaded;
  const int size = quib_art_index_size();
  // Negative means the page has no index at all; an empty one still goes to the parser, which
  // judges it.
  if (size < 0) {
    loaded.error = takeString(quib_art_failure());
    return loaded;
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  if (size > 0) quib_art_index_copy(text.data());
  auto parsed = art::ArtPackIndex::parse(text, loaded.error);
  if (parsed) loaded.index = std::make_shared<const art::ArtPackIndex>(std::move(*parsed));
  return loaded;
}

art::ArtError errorOf(const std::string& symbol, const std::string& file, const std::string& reason) {
  return art::ArtError{symbol, std::string(ART_URL) + file, reason};
}

// One build under way. The constructor checks the requests and starts the fetches, ready() takes
// in what has come, and take() hands over the batch. The built results, names and symbols share
// the request's position as their index, while slots leads from a fetched sheet back to its
// request.
class PackedPendingArt final : public art::PendingArt {
 public:
  // Works in two passes, because one scale serves the whole batch and can be picked only once
  // every accepted frame size is known. The first pass refuses requests and gathers sizes; the
  // second looks the symbols up at the chosen scale and starts fetching.
  PackedPendingArt(const LoadedIndex& loaded, std::vector<art::SymbolRequest> requests, const art::BuildOptions& options)
      : index(loaded.index), group(quib_art_group_open()) {
    batch.built.resize(requests.size());
    // A null entry marks a request that was refused, which the second pass skips.
    symbols.resize(requests.size(), nullptr);
    names.reserve(requests.size());
    for (const auto& request : requests) names.push_back(request.symbol);
    if (!index) {
      // Every request gets the same reason. Nothing is outstanding, so ready() answers true at
      // once.
      for (std::size_t at = 0; at < requests.size(); ++at) batch.built[at].error = errorOf(names[at], art::ArtPackIndex::FILE_NAME, loaded.error);
      return;
    }
    // Design sizes are the same at every scale: the first one answers what the limit and budget ask.
    const art::PackedScale& designs = index->scales.front();
    std::vector<art::FrameSize> sizes;
    for (std::size_t at = 0; at < requests.size(); ++at) {
      const art::PackedSymbol* symbol = designs.find(names[at]);
      if (!symbol) {
        batch.built[at].error = errorOf(names[at], art::ArtPackIndex::FILE_NAME, "it is not in the packed art");
        continue;
      }
      // Comes before the limit is charged, so a symbol with too few frames is not put to it.
      if (auto shortOf = art::tooFewFrames(symbol->frames.size(), requests[at].minimumFrames)) {
        batch.built[at].error = errorOf(names[at], art::ArtPackIndex::FILE_NAME, *shortOf);
        continue;
      }
      std::vector<art::FrameSize> frames;
      for (const auto& frame : symbol->frames) frames.push_back({static_cast<double>(frame.designWidth), static_cast<double>(frame.designHeight)});
      if (options.limit) {
        if (auto refused = art::chargeLimit(*options.limit, frames)) {
          batch.built[at].error = errorOf(names[at], art::ArtPackIndex::FILE_NAME, *refused);
          continue;
        }
      }
      // Only accepted symbols reach this point, so refused ones do not weigh on the choice of
      // scale.
      sizes.insert(sizes.end(), frames.begin(), frames.end());
      symbols[at] = symbol;
    }
    scale = index->pickScale(options.scale, options.budgetBytes, sizes);
    batch.scale = scale;
    const art::PackedScale& packed = *index->at(scale);
    for (std::size_t at = 0; at < requests.size(); ++at) {
      if (!symbols[at]) continue;
      // Replaces the entry from the first scale with the one at the chosen scale, whose sheets and
      // frame positions receive() needs.
      symbols[at] = packed.find(names[at]);
      if (!symbols[at]) {
        batch.built[at].error = errorOf(names[at], art::ArtPackIndex::FILE_NAME,
                                        "it is not in the packed art at scale " + std::to_string(scale));
        continue;
      }
      // Holds a null texture per frame until its sheet arrives; filling by frame number lets
      // sheets come in any order.
      batch.built[at].frames = std::make_shared<display::TextureVector>(symbols[at]->frames.size());
      for (std::size_t sheet = 0; sheet < symbols[at]->sheets.size(); ++sheet) {
        // The slot number is the sheet's place in slots, and the page gives it back with the
        // result. A symbol of two sheets followed by one of a single sheet takes slots 0, 1 and 2.
        const int slot = static_cast<int>(slots.size());
        slots.push_back({at, static_cast<int>(sheet)});
        const std::string url = ART_URL + art::ArtPackIndex::sheetFile(scale, names[at], static_cast<int>(sheet));
        quib_art_fetch(group, slot, url.c_str());
      }
    }
    // Counts failed sheets too, since each fetch is expected to report one result.
    outstanding = slots.size();
  }

  // Also runs when a build is dropped before its sheets have come.
  ~PackedPendingArt() override { quib_art_group_close(group); }

  // Takes in every result that has arrived, converting and cutting it on this thread, and answers
  // false as soon as none is left but some are owed. It has to be called again until it is true,
  // as nothing else moves the build forward.
  bool ready() override {
    while (outstanding > 0) {
      const int slot = quib_art_take(group);
      if (slot < 0) return false;
      --outstanding;
      if (static_cast<std::size_t>(slot) >= slots.size()) continue;
      receive(slots[static_cast<std::size_t>(slot)]);
    }
    return true;
  }

  // Moves the batch out, so it is good for one call, after ready() has answered true.
  art::ArtBatch take() override {
    // A symbol with a sheet that failed has no frames at all, never some.
    for (auto& built : batch.built) {
      if (built.error) built.frames.reset();
    }
    return std::move(batch);
  }

 private:
  struct Slot {
    std::size_t request;
    int sheet;
  };

  // Handles the result just taken. Each path must fetch either its pixels or its error text,
  // because that is what clears it in the page.
  void receive(const Slot& slot) {
    const std::string file = art::ArtPackIndex::sheetFile(scale, names[slot.request], slot.sheet);
    art::SymbolBuild& built = batch.built[slot.request];
    const int width = quib_art_taken_width();
    if (width < 0) {
      // The first error of a symbol is kept. A later one is still read, to clear the result and
      // free its text.
      if (!built.error) built.error = errorOf(names[slot.request], file, takeString(quib_art_taken_error()));
      else takeString(quib_art_taken_error());
      return;
    }
    const int height = quib_art_taken_height();
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Copied before the size is compared, so that a sheet of the wrong size is cleared from the
    // page too.
    quib_art_taken_copy(reinterpret_cast<unsigned char*>(argb.data()));
    const art::PackedSymbol& symbol = *symbols[slot.request];
    const art::PackedSheet& expected = symbol.sheets[static_cast<std::size_t>(slot.sheet)];
    // Frames are cut at positions from the index, which fit only a sheet of the size it gives.
    if (width != expected.width || height != expected.height) {
      if (!built.error) {
        built.error = errorOf(names[slot.request], file,
                              "it is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, the index says " +
                                  std::to_string(expected.width) + " x " + std::to_string(expected.height));
      }
      return;
    }
    // Another sheet of this symbol has failed and take() will drop its frames, so the converting
    // and cutting are spared.
    if (built.error) return;
    rgbaToArgb(argb);
    for (std::size_t frame = 0; frame < symbol.frames.size(); ++frame) {
      // A symbol's frames may be spread over several sheets; each is cut only from its own.
      if (symbol.frames[frame].sheet != slot.sheet) continue;
      (*built.frames)[frame] = art::cutFrame(symbol.frames[frame], scale, argb, width);
    }
  }

  // Held for the life of the build because symbols points into it.
  std::shared_ptr<const art::ArtPackIndex> index;
  int group;
  int scale = 1;
  art::ArtBatch batch;
  std::vector<std::string> names;
  std::vector<const art::PackedSymbol*> symbols;
  std::vector<Slot> slots;
  std::size_t outstanding = 0;
};

// Keeps no state of its own: each call reads and parses the page's index again.
class PackedArtSource final : public art::ArtSource {
 public:
  std::unique_ptr<art::PendingArt> start(std::vector<art::SymbolRequest> requests, art::BuildOptions options) override {
    return std::make_unique<PackedPendingArt>(loadIndex(), std::move(requests), options);
  }

  // Weighs every frame of every packed symbol against the budget, where a build counts just the
  // symbols it accepted. Nothing is returned when the index cannot be loaded.
  std::optional<double> scaleFor(double wanted, std::size_t budgetBytes) override {
    const LoadedIndex loaded = loadIndex();
    if (!loaded.index) return std::nullopt;
    std::vector<art::FrameSize> sizes;
    for (const auto& symbol : loaded.index->scales.front().symbols) {
      for (const auto& frame : symbol.frames) {
        sizes.push_back({static_cast<double>(frame.designWidth), static_cast<double>(frame.designHeight)});
      }
    }
    return loaded.index->pickScale(wanted, budgetBytes, sizes);
  }

  // Only the start image is there at once: the page decoded it before the game started.
  art::ArtBatch buildNow(const std::vector<art::SymbolRequest>& requests, const art::BuildOptions&) override {
    const LoadedIndex loaded = loadIndex();
    art::ArtBatch batch;
    const int startScale = quib_art_start_scale();
    // Without a start image the batch reports scale 1, and every request in it gets an error.
    batch.scale = startScale > 0 ? startScale : 1;
    for (const auto& request : requests) {
      art::SymbolBuild& built = batch.built.emplace_back();
      if (!loaded.index) {
        built.error = errorOf(request.symbol, art::ArtPackIndex::FILE_NAME, loaded.error);
        continue;
      }
      const art::PackedSymbol* symbol = loaded.index->scales.front().find(request.symbol);
      // All three must hold: the index names this symbol as the start one, lists it, and the page
      // has its image.
      if (request.symbol != loaded.index->startSymbol || !symbol || startScale <= 0) {
        built.error = errorOf(request.symbol, art::ArtPackIndex::FILE_NAME,
                              "in the browser only the start image is there before the game starts");
        continue;
      }
      const int width = quib_art_start_width();
      const int height = quib_art_start_height();
      std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
      quib_art_start_copy(reinterpret_cast<unsigned char*>(argb.data()));
      rgbaToArgb(argb);
      const art::PackedFrame& design = symbol->frames.front();
      // A double, so the division keeps fractions: an image 1281 pixels wide at scale 2 covers
      // 640.5 design units.
      const double perUnit = startScale;
      const display::Rect content{0, 0, static_cast<float>(width / perUnit), static_cast<float>(height / perUnit)};
      // A vector of one frame, whatever number the symbol has in the index.
      built.frames = std::make_shared<display::TextureVector>(
          1, std::make_shared<display::Texture>(design.designWidth, design.designHeight, content, width, height,
                                                std::move(argb)));
    }
    return batch;
  }
};

}  // namespace

namespace art {

// The folder is not used, since the art comes from the page and from ART_URL.
std::unique_ptr<ArtSource> openArtSource(const std::filesystem::path&) { return std::make_unique<PackedArtSource>(); }

}  // namespace art
