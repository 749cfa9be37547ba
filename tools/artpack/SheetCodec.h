#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace artpack {

// Pixels as the game keeps them: ARGB words, straight alpha, rows of `width`.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};

// Lossless and exact: the colour under fully transparent pixels is kept too, so what a page decodes is
// what the rasteriser drew. False with the reason in error.
bool writeWebp(const std::filesystem::path& file, const Image& image, std::string& error);
std::optional<Image> readWebp(const std::filesystem::path& file, std::string& error);
bool writePng(const std::filesystem::path& file, const Image& image, std::string& error);

}  // namespace artpack
