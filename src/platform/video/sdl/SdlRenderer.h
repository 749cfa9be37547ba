#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/display/Texture.h"
#include "platform/video/Renderer.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace video {

// Draws through an SDL renderer (a window's GPU renderer or a software one over a surface). GPU copies
// of textures are made on first use, on the frame thread, and dropped on eviction or device reset.
// A large copy of packed art is let go too when its screen is left: at once when a draw brings a new
// screen's worth of uploads and does not draw it, otherwise once it has gone undrawn for a while. The
// pack stays, so a later draw uploads it again within the frame that shows it.
class SdlRenderer final : public Renderer, public display::TextureCache {
 public:
  // Draws a copy may sit unused before it goes: longer than any frame animation's cycle, so only a
  // screen that is no longer shown loses its copies. A static screen draws nothing, so keeps them.
  static constexpr std::uint64_t IDLE_DRAWS_BEFORE_RELEASE = 120;
  // New uploads in one draw that mean another screen came up (about a full-screen layer at 1280 x 720):
  // the large copies that draw does not use go before it uploads, so old and new never pile up.
  static constexpr std::size_t SCREEN_CHANGE_BYTES = std::size_t{3} << 20;
  // Smaller copies stay: they cost little, and the allocator would keep their memory anyway.
  static constexpr std::size_t RELEASE_MIN_BYTES = std::size_t{256} << 10;

  // Takes ownership of the renderer; a surface, when given, is what a software renderer draws into.
  SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target);
  ~SdlRenderer() override;

  // A software renderer over a new surface of this size, for headless screenshots.
  static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height, std::string& error);

  void draw(const display::RenderQueue& queue, std::uint32_t clearRgb) override;
  void present() override;
  std::string writePng(const std::filesystem::path& file) override;
  void deviceReset() override;
  bool presentsInVsync() const override;
  void evict(std::uint64_t textureId) override;

  std::size_t gpuTextureCount() const { return gpu.size(); }
  bool holdsCopyOf(const display::Texture& texture) const { return gpu.count(texture.id()) != 0; }
  // The drawn picture as ARGB words, rows of `width`; the reason when it cannot be read.
  std::string readPixels(std::vector<std::uint32_t>& argb, int& width, int& height);

  // For a renderer whose GPU context was lost: the SDL renderer goes (with every GPU copy), and a new
  // one made for the same window takes its place. Nothing is drawn in between.
  void release();
  void adopt(SDL_Renderer* fresh);

 private:
  // Pixels let go after upload are handed back to the system once this much has gathered.
  static constexpr std::size_t GIVE_BACK_BYTES = std::size_t{4} << 20;
  struct GpuCopy {
    SDL_Texture* texture = nullptr;
    std::uint64_t lastDrawn = 0;
    // Packed art whose copy is big enough to be worth letting go while unused.
    bool releasable = false;
  };
  SDL_Texture* upload(const display::Texture& texture);
  void releaseIdleCopies();
  void releaseCopiesOfALeftScreen(const display::RenderQueue& queue);
  template <class Unused>
  void releaseCopiesWhere(Unused unused);
  void giveBackDroppedPixels();
  void destroyAll();
  std::size_t droppedBytes = 0;
  std::uint64_t drawCount = 0;
  // The textures of the draw under way; kept between draws so a frame allocates nothing for it.
  std::unordered_set<std::uint64_t> drawnNow;
  // Packed pixels are unpacked here on their way to the renderer: one buffer for all the uploads of a
  // draw (a screen's first draw makes hundreds), let go when the draw is done.
  std::vector<std::uint32_t> unpacked;
  SDL_Renderer* renderer;
  SDL_Surface* surface;
  std::unordered_map<std::uint64_t, GpuCopy> gpu;
};

}  // namespace video
