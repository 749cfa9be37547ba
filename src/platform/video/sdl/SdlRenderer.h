#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display/Texture.h"
#include "platform/video/Renderer.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace video {

// Draws through an SDL renderer (a window's GPU renderer or a software one over a surface). GPU copies
// of textures are made on first use, on the frame thread, and dropped on eviction or device reset.
class SdlRenderer final : public Renderer, public display::TextureCache {
 public:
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
  // The drawn picture as ARGB words, rows of `width`; the reason when it cannot be read.
  std::string readPixels(std::vector<std::uint32_t>& argb, int& width, int& height);

  // For a renderer whose GPU context was lost: the SDL renderer goes (with every GPU copy), and a new
  // one made for the same window takes its place. Nothing is drawn in between.
  void release();
  void adopt(SDL_Renderer* fresh);

 private:
  // Pixels let go after upload are handed back to the system once this much has gathered.
  static constexpr std::size_t GIVE_BACK_BYTES = std::size_t{4} << 20;
  SDL_Texture* upload(const display::Texture& texture);
  void giveBackDroppedPixels();
  std::size_t droppedBytes = 0;
  SDL_Renderer* renderer;
  SDL_Surface* surface;
  std::unordered_map<std::uint64_t, SDL_Texture*> gpu;
};

}  // namespace video
