/*
 * Works out a sound file's sample rate and frame count from a few short reads, without touching
 * the samples. The entry point checks the file size, looks at the first bytes to pick the WAV or
 * the Ogg Vorbis reader, then holds the result against the limits on rate and length. Both readers
 * fetch bytes by absolute offset, so they do not depend on where the stream was left, and both
 * give nothing with a reason in error when the headers do not add up.
 */
#include "platform/audio/ClipInfo.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t OGG_PAGE_HEADER = 27;
// The largest an Ogg page can be (header, 255 lacing values, 255 segments of 255 bytes): the last
// page, which carries the stream's final sample count, starts within this many bytes of the end.
constexpr std::size_t OGG_MAX_PAGE = OGG_PAGE_HEADER + 255 + 255 * 255;
constexpr std::uint16_t WAV_PCM = 1;
constexpr std::uint16_t WAV_FLOAT = 3;
constexpr std::uint16_t WAV_EXTENSIBLE = 0xFFFE;

// Goes from the last byte to the first, so the bytes 44 AC 00 00 give 0xAC44, which is 44100. The
// result holds at most 8 bytes.
std::uint64_t littleEndian(const unsigned char* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// Gives fewer bytes than asked for when the file ends early, so callers must check the size before
// they index into the result.
std::vector<unsigned char> readRange(std::ifstream& in, std::uint64_t from, std::size_t count) {
  std::vector<unsigned char> bytes(count);
  // A short read leaves the end and fail flags set, and the next read would then fail too.
  in.clear();
  in.seekg(static_cast<std::streamoff>(from));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

// Walks the chunks that follow the 12-byte RIFF header until it meets the samples. The format
// chunk has to come first, as the frame count is the data size divided by its block size.
std::optional<ClipInfo> readWav(std::ifstream& in, std::uint64_t fileSize, std::string& error) {
  std::uint64_t at = 12;
  std::uint64_t blockAlign = 0;
  ClipInfo info;
  while (at + 8 <= fileSize) {
    auto header = readRange(in, at, 8);
    if (header.size() < 8) break;
    std::uint64_t size = littleEndian(header.data() + 4, 4);
    if (std::memcmp(header.data(), "fmt ", 4) == 0) {
      auto fmt = readRange(in, at + 8, 16);
      if (fmt.size() < 16) break;
      auto format = static_cast<std::uint16_t>(littleEndian(fmt.data(), 2));
      if (format != WAV_PCM && format != WAV_FLOAT && format != WAV_EXTENSIBLE) {
        error = "unsupported WAV encoding " + std::to_string(format);
        return std::nullopt;
      }
      info.sampleRate = static_cast<int>(littleEndian(fmt.data() + 4, 4));
      blockAlign = littleEndian(fmt.data() + 12, 2);
    } else if (std::memcmp(header.data(), "data", 4) == 0) {
      // Also catches a rate too large for an int, which has turned negative, and keeps the
      // division below from dividing by zero.
      if (blockAlign == 0 || info.sampleRate <= 0) break;
      // The declared size may run past the end of the file, so only bytes really there count: 1000
      // declared with 400 left, at 4 bytes a frame, makes 100 frames.
      info.frames = std::min(size, fileSize - (at + 8)) / blockAlign;
      return info;
    }
    // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14. The offset is 64
    // bits wide, so a 32-bit size cannot wrap it, and it moves on by at least 8 each time.
    at += 8 + size + (size & 1);
  }
  error = "damaged WAV file";
  return std::nullopt;
}

// Takes the rate from the identification packet on the first page and the length from the last
// usable page, found by searching backwards from the end of the file.
std::optional<ClipInfo> readOggVorbis(std::ifstream& in, std::uint64_t fileSize, std::string& error) {
  auto first = readRange(in, 0, OGG_PAGE_HEADER + 255 + 30);
  if (first.size() < OGG_PAGE_HEADER + 1) {
    error = "damaged Ogg file";
    return std::nullopt;
  }
  // The packet starts after the lacing table, whose length is in the last byte of the fixed
  // header.
  std::size_t segments = first[26];
  std::size_t packet = OGG_PAGE_HEADER + segments;
  static constexpr unsigned char VORBIS_ID[] = {0x01, 'v', 'o', 'r', 'b', 'i', 's'};
  if (first.size() < packet + 16 || std::memcmp(first.data() + packet, VORBIS_ID, sizeof VORBIS_ID) != 0) {
    error = "not an Ogg Vorbis file";
    return std::nullopt;
  }
  ClipInfo info;
  info.sampleRate = static_cast<int>(littleEndian(first.data() + packet + 12, 4));
  std::uint64_t serial = littleEndian(first.data() + 14, 4);

  std::uint64_t tailStart = fileSize > OGG_MAX_PAGE ? fileSize - OGG_MAX_PAGE : 0;
  auto tail = readRange(in, tailStart, static_cast<std::size_t>(fileSize - tailStart));
  // The last page of the stream with a sample count carries the total.
  for (std::size_t at = tail.size() >= OGG_PAGE_HEADER ? tail.size() - OGG_PAGE_HEADER + 1 : 0; at-- > 0;) {
    // The search starts 27 bytes before the end, so a whole page header always fits behind the
    // offset and the reads below stay inside the buffer.
    if (std::memcmp(tail.data() + at, "OggS", 4) != 0) continue;
    std::uint64_t granule = littleEndian(tail.data() + at + 6, 8);
    // A sample count of all ones marks a page on which no packet ends; a different serial belongs
    // to another stream in the same file.
    if (granule == ~std::uint64_t{0} || littleEndian(tail.data() + at + 14, 4) != serial) continue;
    info.frames = granule;
    if (info.sampleRate <= 0) break;
    return info;
  }
  error = "damaged Ogg file";
  return std::nullopt;
}

}  // namespace

std::optional<ClipInfo> ClipInfo::read(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  std::error_code ec;
  auto fileSize = std::filesystem::file_size(file, ec);
  if (!in || ec) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  if (fileSize > MAX_FILE_BYTES) {
    error = file.filename().string() + " is " + std::to_string(fileSize) + " bytes, more than the " +
            std::to_string(MAX_FILE_BYTES) + " a sound may have";
    return std::nullopt;
  }
  auto magic = readRange(in, 0, 12);
  std::optional<ClipInfo> info;
  if (magic.size() == 12 && std::memcmp(magic.data(), "RIFF", 4) == 0 && std::memcmp(magic.data() + 8, "WAVE", 4) == 0) {
    info = readWav(in, fileSize, error);
  } else if (magic.size() >= 4 && std::memcmp(magic.data(), "OggS", 4) == 0) {
    info = readOggVorbis(in, fileSize, error);
  } else {
    error = file.filename().string() + " is neither a WAV nor an Ogg Vorbis file";
    return std::nullopt;
  }
  if (!info) return info;
  if (info->sampleRate > MAX_SAMPLE_RATE) {
    error = file.filename().string() + " has a sample rate of " + std::to_string(info->sampleRate) +
            " Hz, more than the " + std::to_string(MAX_SAMPLE_RATE) + " a sound may have";
    return std::nullopt;
  }
  // The limit itself is allowed: at 48000 Hz, 28800000 frames last exactly 600000 ms and pass, and
  // one frame more is refused.
  if (info->lengthMs() > MAX_LENGTH_MS) {
    error = file.filename().string() + " says it lasts " + std::to_string(static_cast<long long>(info->lengthMs() / 1000)) +
            " s, longer than the " + std::to_string(static_cast<long long>(MAX_LENGTH_MS / 1000)) + " s a sound may last";
    return std::nullopt;
  }
  return info;
}

}  // namespace platform
