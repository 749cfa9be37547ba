/*
 * Moves ARGB pixel images to and from files: WebP both ways for the sheets, PNG only for writing.
 * The WebP encoder collects its output in a string through writeToString, and writeFile puts that
 * on disk in one go, so a failed encode never touches the file. Pixels are handed to the libraries
 * as bytes in B, G, R, A order, which is how the ARGB words lie in memory on a little-endian
 * machine.
 */
#include "SheetCodec.h"

#include <png.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace artpack {

namespace {

// The encoder may call this several times with successive pieces, so it appends. Returning 0 would
// abort the encoding.
int writeToString(const std::uint8_t* data, std::size_t size, const WebPPicture* picture) {
  static_cast<std::string*>(picture->custom_ptr)->append(reinterpret_cast<const char*>(data), size);
  return 1;
}

bool writeFile(const std::filesystem::path& file, const std::string& bytes, std::string& error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the check, so an error while flushing the last buffered bytes is caught as well.
  out.close();
  if (!out) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace

bool writeWebp(const std::filesystem::path& file, const Image& image, std::string& error) {
  WebPConfig config;
  WebPPicture picture;
  // Both calls compare the header's ABI version with the library's and fail when they are
  // incompatible.
  if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
    error = "the WebP library does not match its headers";
    return false;
  }
  config.lossless = 1;
  config.exact = 1;
  // A middle effort: higher ones take several times longer for a few percent.
  config.method = 4;
  // In lossless mode this sets how hard the encoder tries to shrink the file, not how much detail
  // is kept.
  config.quality = 75;
  // Selects the ARGB input that lossless coding works on instead of YUV; it has to be set before
  // the import.
  picture.use_argb = 1;
  picture.width = image.width;
  picture.height = image.height;
  // The words in memory are B, G, R, A on the machines this runs on.
  if (!WebPPictureImportBGRA(&picture, reinterpret_cast<const std::uint8_t*>(image.argb.data()), image.width * 4)) {
    error = "cannot hand " + file.string() + " to the WebP encoder (out of memory)";
    WebPPictureFree(&picture);
    return false;
  }
  std::string bytes;
  picture.writer = writeToString;
  picture.custom_ptr = &bytes;
  const bool encoded = WebPEncode(&config, &picture) != 0;
  // The code is taken out before the picture is freed, for use in the message below.
  const int code = picture.error_code;
  WebPPictureFree(&picture);
  if (!encoded) {
    error = "cannot encode " + file.string() + " as WebP (error " + std::to_string(code) + ")";
    return false;
  }
  return writeFile(file, bytes, error);
}

std::optional<Image> readWebp(const std::filesystem::path& file, std::string& error) {
  // A file that cannot be opened gives an empty string, which the decoder rejects, so it ends in
  // the same error as damaged data.
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Image image;
  // The decoder sets width and height and returns a buffer it allocated itself, which has to go
  // back through WebPFree once copied.
  std::uint8_t* decoded = WebPDecodeBGRA(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                          &image.width, &image.height);
  if (!decoded) {
    error = "cannot decode " + file.string() + " as WebP";
    return std::nullopt;
  }
  image.argb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  std::copy_n(decoded, image.argb.size() * 4, reinterpret_cast<std::uint8_t*>(image.argb.data()));
  WebPFree(decoded);
  return image;
}

bool writePng(const std::filesystem::path& file, const Image& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_BGRA;
  // The 0 turns off conversion to 8 bits, as the data is 8 bits a channel already. The row stride
  // counts components, which are single bytes here, hence width x 4.
  if (!png_image_write_to_file(&png, file.c_str(), 0, image.argb.data(), image.width * 4, nullptr)) {
    error = "cannot write " + file.string() + ": " + png.message;
    return false;
  }
  return true;
}

}  // namespace artpack
