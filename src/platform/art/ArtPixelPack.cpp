#include "platform/art/ArtPixelPack.h"

#if __has_include(<zstd.h>)
#include <zstd.h>
#define QUIB_ART_PIXEL_PACK 1
#endif

#include <algorithm>
#include <memory>

namespace art {

// The object has no state of its own, so one instance can serve all threads at once; what changes
// during packing is kept per thread or passed in by the caller.
const ArtPixelPack& ArtPixelPack::get() {
  static const ArtPixelPack codec;
  return codec;
}

#if defined(QUIB_ART_PIXEL_PACK)

bool ArtPixelPack::available() { return true; }

namespace {
// Each rasterising worker keeps one context for all the frames it packs: making one per frame would
// allocate and free its tables hundreds of times during start-up.
ZSTD_CCtx* workerContext() {
  struct Free {
    void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
  };
  // Freed when its thread ends. If creation fails the pointer stays null for that thread, so
  // callers have to check it.
  thread_local std::unique_ptr<ZSTD_CCtx, Free> context(ZSTD_createCCtx());
  return context.get();
}
}  // namespace

std::vector<std::uint8_t> ArtPixelPack::pack(const std::vector<std::uint32_t>& pixels) const {
  const std::size_t bytes = pixels.size() * sizeof(std::uint32_t);
  if (bytes == 0) return {};
  ZSTD_CCtx* context = workerContext();
  if (!context) return {};
  // ZSTD_compressBound gives the worst-case size, so the compression cannot run out of room.
  std::vector<std::uint8_t> packed(ZSTD_compressBound(bytes));
  const std::size_t size = ZSTD_compressCCtx(context, packed.data(), packed.size(), pixels.data(), bytes, LEVEL);
  if (ZSTD_isError(size)) return {};
  packed.resize(size);
  // resize leaves the worst-case capacity allocated; this asks for that memory back, since a pack
  // may be kept for long.
  packed.shrink_to_fit();
  return packed;
}

std::vector<std::uint8_t> ArtPixelPack::packRows(const std::uint32_t* first, std::size_t pitch, std::size_t width,
                                                std::size_t height, std::vector<std::uint8_t>& scratch) const {
  const std::size_t rowBytes = width * sizeof(std::uint32_t);
  if (rowBytes == 0 || height == 0) return {};
  ZSTD_CCtx* context = workerContext();
  if (!context) return {};
  // The context may still hold the settings or an unfinished frame of an earlier call that
  // returned on an error, so each pack starts from a full reset. The level must be set after it,
  // because the reset clears parameters too.
  ZSTD_CCtx_reset(context, ZSTD_reset_session_and_parameters);
  ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, LEVEL);
  // Announces the exact total, which Zstandard stores in the frame and checks at the end, so the
  // loop must feed exactly `height` rows.
  ZSTD_CCtx_setPledgedSrcSize(context, static_cast<unsigned long long>(rowBytes) * height);
  // Art packs to a few percent of its pixels; the buffer grows in the rare case it needs more.
  std::vector<std::uint8_t>& packed = scratch;
  // A 100 x 100 frame has 40000 bytes and starts with 5000; a 64 x 64 one would get 2048 and is
  // raised to 4096.
  const std::size_t firstGuess = std::max<std::size_t>(PACK_START_BYTES, rowBytes * height / PACK_START_FRACTION);
  if (packed.size() < firstGuess) packed.resize(firstGuess);
  ZSTD_outBuffer out{packed.data(), packed.size(), 0};
  for (std::size_t row = 0; row < height; ++row) {
    ZSTD_inBuffer in{first + row * pitch, rowBytes, 0};
    const ZSTD_EndDirective mode = row + 1 == height ? ZSTD_e_end : ZSTD_e_continue;
    for (;;) {
      const std::size_t left = ZSTD_compressStream2(context, &out, &in, mode);
      if (ZSTD_isError(left)) return {};
      // A middle row is done once its input is consumed, even if output is still held inside the
      // context. The last row is done only when nothing is left to flush, or the pack would be cut
      // short.
      const bool finished = mode == ZSTD_e_end ? left == 0 : in.pos == in.size;
      if (finished) break;
      if (out.pos == out.size) {
        // Growing may move the buffer, so `out` is pointed at it again; out.pos stays, which keeps
        // the bytes already written.
        packed.resize(packed.size() * 2);
        out.dst = packed.data();
        out.size = packed.size();
      }
    }
  }
  return std::vector<std::uint8_t>(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(out.pos));
}

// `count` must be the exact number of pixels packed: too small makes the decompression fail, too
// large fails the size comparison. The vector is resized first, so after a false result its
// contents must not be used.
bool ArtPixelPack::unpack(const std::vector<std::uint8_t>& packed, std::size_t count,
                          std::vector<std::uint32_t>& pixels) const {
  pixels.resize(count);
  const std::size_t bytes = count * sizeof(std::uint32_t);
  const std::size_t size = ZSTD_decompress(pixels.data(), bytes, packed.data(), packed.size());
  return !ZSTD_isError(size) && size == bytes;
}

#else

// Callers see the same answers as from a failed pack, so they need no separate build-time check.
bool ArtPixelPack::available() { return false; }
std::vector<std::uint8_t> ArtPixelPack::pack(const std::vector<std::uint32_t>&) const { return {}; }
bool ArtPixelPack::unpack(const std::vector<std::uint8_t>&, std::size_t, std::vector<std::uint32_t>&) const { return false; }
std::vector<std::uint8_t> ArtPixelPack::packRows(const std::uint32_t*, std::size_t, std::size_t, std::size_t,
                                                std::vector<std::uint8_t>&) const {
  return {};
}

#endif

}  // namespace art
