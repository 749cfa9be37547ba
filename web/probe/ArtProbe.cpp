// A page that builds a few symbols through the browser's art source, as the game would at start-up,
// and leaves what it got for the web test to read: the scale it chose, each frame's design size, trim
// and pixel size, and one symbol's pixels, which the test compares with the packed sheet.
#include <emscripten.h>

#include <string>

#include "platform/art/ArtSource.h"

namespace {

// 256 MiB, given both to the shared limit and to the build options.
constexpr std::size_t BUDGET_BYTES = std::size_t{256} << 20;
// Must also appear in Probe::names, or no pixels are collected.
constexpr const char* PIXELS_OF = "MEDIA_ItemPoint1";

// The scale at which an 800 x 480 scene fits the window, in device pixels: a 1200 x 480 window
// with a ratio of 2 gives min(1.5, 1) * 2 = 2.
EM_JS(double, quib_probe_page_scale, (), {
  return Math.min(window.innerWidth / 800, window.innerHeight / 480) * (window.devicePixelRatio || 1);
});
// slice copies the bytes out of the heap, since the vector behind them is gone once poll returns.
// The title changes last, so whoever waits for it finds both results in place.
EM_JS(void, quib_probe_report, (const char* json, const unsigned char* pixels, int size), {
  window.quibArtPixels = HEAPU8.slice(pixels, pixels + size);
  window.quibArtReport = JSON.parse(UTF8ToString(json));
  document.title = "art done";
});

// State shared by main and poll. The order of names is also the order of the requests, and poll
// uses it to put a name to each result.
struct Probe {
  std::unique_ptr<art::ArtSource> source = art::openArtSource("art");
  art::TextureBudget limit{BUDGET_BYTES};
  std::unique_ptr<art::PendingArt> pending;
  std::string startJson;
  std::vector<std::string> names{"MEDIA_QuibSheet", PIXELS_OF, "MEDIA_RunEffects", "MEDIA_NotInThePack"};
  int polls = 0;
};

std::string framesJson(const display::TextureVector& frames) {
  std::string json = "[";
  for (const auto& texture : frames) {
    const display::Rect c = texture->content();
    // Anything longer than the opening bracket means a frame has already been written.
    if (json.size() > 1) json += ",";
    json += "{\"dw\":" + std::to_string(texture->width()) + ",\"dh\":" + std::to_string(texture->height()) +
            ",\"cx\":" + std::to_string(c.x) + ",\"cy\":" + std::to_string(c.y) + ",\"cw\":" + std::to_string(c.width) +
            ",\"ch\":" + std::to_string(c.height) + ",\"pw\":" + std::to_string(texture->pixelWidth()) +
            ",\"ph\":" + std::to_string(texture->pixelHeight()) + "}";
  }
  return json + "]";
}

std::string jsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void poll(void* argument) {
  Probe& probe = *static_cast<Probe*>(argument);
  // Counted before the check, so the reported number includes the call that found the batch ready
  // and is at least 1.
  ++probe.polls;
  if (!probe.pending->ready()) return;
  art::ArtBatch batch = probe.pending->take();
  std::string json = "{\"scale\":" + std::to_string(batch.scale) + ",\"pollsBeforeReady\":" + std::to_string(probe.polls) +
                     ",\"start\":" + probe.startJson + ",\"symbols\":[";
  std::vector<unsigned char> pixels;
  for (std::size_t at = 0; at < batch.built.size(); ++at) {
    const art::SymbolBuild& built = batch.built[at];
    if (at) json += ",";
    json += "{\"name\":" + jsonText(probe.names[at]);
    // A symbol that failed reports its message instead of frames, and the rest are still reported.
    if (built.error) {
      json += ",\"error\":" + jsonText(built.error->message()) + "}";
      continue;
    }
    json += ",\"frames\":" + framesJson(*built.frames) + "}";
    if (probe.names[at] != PIXELS_OF) continue;
    for (const auto& texture : *built.frames) {
      for (std::uint32_t argb : texture->pixels()) {
        // Emits red, green, blue, alpha: 0x80ff4020 becomes ff, 40, 20, 80.
        for (int shift : {16, 8, 0, 24}) pixels.push_back(static_cast<unsigned char>(argb >> shift));
      }
    }
  }
  json += "]}";
  quib_probe_report(json.c_str(), pixels.data(), static_cast<int>(pixels.size()));
  emscripten_cancel_main_loop();
}

}  // namespace

int main() {
  // Static because main returns while the browser goes on calling poll with this object's address.
  static Probe probe;
  // Built synchronously with default options before the pending batch starts, and kept as text
  // until poll puts it into the report.
  art::ArtBatch start = probe.source->buildNow({art::SymbolRequest{"MEDIA_BgStart", 1}}, art::BuildOptions{});
  if (start.built.front().error) {
    probe.startJson = "{\"error\":" + jsonText(start.built.front().error->message()) + "}";
  } else {
    probe.startJson = "{\"scale\":" + std::to_string(start.scale) + ",\"frames\":" + framesJson(*start.built.front().frames) + "}";
  }
  std::vector<art::SymbolRequest> requests;
  for (const auto& name : probe.names) requests.push_back({name, 1});
  // Applies to the first of names alone, so reordering them would move it to another symbol.
  requests.front().minimumFrames = 39;
  probe.pending = probe.source->start(requests, art::BuildOptions{quib_probe_page_scale(), BUDGET_BYTES, true, &probe.limit});
  // The first 0 runs poll at the browser's own frame rate; the second lets this call return
  // instead of holding main.
  emscripten_set_main_loop_arg(poll, &probe, 0, 0);
  return 0;
}
