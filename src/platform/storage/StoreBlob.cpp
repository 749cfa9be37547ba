/*
 * Packs a set of entries into one self-checking byte string and unpacks it again. The layout is
 * MAGIC, a line with the entry count, the entries, then a checksum line. Each entry gives its kind
 * and both sizes before the raw bytes, so keys and texts need no escaping. decode verifies the
 * magic and checksum before it parses, and a failed check yields nothing instead of a partial
 * list.
 */
#include "platform/storage/StoreBlob.h"

#include <charconv>
#include <cstdint>
#include <map>

namespace platform {

namespace {

constexpr char WHOLE_KIND = 'i';
constexpr char TEXT_KIND = 's';
constexpr char CHECK_MARK = '#';

std::uint64_t checksumOf(std::string_view bytes) {
  // FNV-1a: enough to tell a torn or edited record from a whole one; nothing here is a secret.
  static constexpr std::uint64_t OFFSET_BASIS = 14695981039346656037ULL;
  static constexpr std::uint64_t PRIME = 1099511628211ULL;
  std::uint64_t hash = OFFSET_BASIS;
  for (char c : bytes) {
    // The cast matters where char is signed: a byte above 127 would otherwise be sign-extended and
    // flip the upper bits of the hash too.
    hash ^= static_cast<unsigned char>(c);
    hash *= PRIME;
  }
  return hash;
}

// Fills from the last digit backwards and keeps leading zeros, so 255 gives fourteen zeros and
// "ff". The fixed width lets decode find the trailer by counting from the end.
std::string hexOf(std::uint64_t value) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out(16, '0');
  for (std::size_t at = 16; at-- > 0; value >>= 4) out[at] = DIGITS[value & 0xF];
  return out;
}

// Reads a whole number up to `stop` and moves past it.
template <typename Number>
bool readNumber(std::string_view& text, char stop, Number& out) {
  const std::size_t end = text.find(stop);
  if (end == std::string_view::npos || end == 0) return false;
  // Each number has one accepted spelling, the one encode writes: "0" passes, "07" and "+7" do
  // not. The from_chars checks below then refuse overflow and leftovers such as "7x".
  if (text.front() == '+' || (text.size() > 1 && text.front() == '0' && end > 1)) return false;
  auto [at, error] = std::from_chars(text.data(), text.data() + end, out);
  if (error != std::errc() || at != text.data() + end) return false;
  text.remove_prefix(end + 1);
  return true;
}

}  // namespace

std::string StoreBlob::encode(const KeyValueStore::Entries& entries) {
  // One value per key, the last write winning, as the table backends keep it.
  std::map<std::string, KeyValueStore::Value> latest;
  // The map also sorts by key, so the same contents give the same bytes whatever order the entries
  // came in.
  for (const auto& entry : entries) latest[entry.key] = entry.value;

  std::string blob(MAGIC);
  blob += std::to_string(latest.size());
  blob += '\n';
  for (const auto& [key, value] : latest) {
    char kind = TEXT_KIND;
    std::string payload;
    if (const auto* flag = std::get_if<bool>(&value)) {
      kind = WHOLE_KIND;
      payload.assign(1, *flag ? '1' : '0');
    } else if (const auto* whole = std::get_if<std::int64_t>(&value)) {
      kind = WHOLE_KIND;
      payload = std::to_string(*whole);
    } else {
      payload = std::get<std::string>(value);
    }
    // For example, key "hp" with the number 12 becomes "i 2 2", a newline, "hp12" and a newline.
    // Sizes count bytes, not characters.
    blob += kind;
    blob += ' ';
    blob += std::to_string(key.size());
    blob += ' ';
    blob += std::to_string(payload.size());
    blob += '\n';
    blob += key;
    blob += payload;
    blob += '\n';
  }
  // Taken before the mark is appended, so it covers the magic, the count and every entry; decode
  // hashes the same range.
  const std::string check = hexOf(checksumOf(blob));
  blob += CHECK_MARK;
  blob += check;
  blob += '\n';
  return blob;
}

std::optional<KeyValueStore::Entries> StoreBlob::decode(std::string_view blob) {
  // The mark, 16 hex digits and a newline: 18 bytes.
  static constexpr std::size_t TRAILER = 1 + 16 + 1;
  if (blob.size() < MAGIC.size() + TRAILER || blob.substr(0, MAGIC.size()) != MAGIC) return std::nullopt;
  const std::string_view body = blob.substr(0, blob.size() - TRAILER);
  const std::string_view trailer = blob.substr(blob.size() - TRAILER);
  if (trailer.front() != CHECK_MARK || trailer.back() != '\n' || trailer.substr(1, 16) != hexOf(checksumOf(body))) {
    return std::nullopt;
  }
  std::string_view rest = body.substr(MAGIC.size());
  std::size_t count = 0;
  // The count is capped before reserve, so a huge number cannot ask for a huge allocation.
  if (!readNumber(rest, '\n', count) || count > MAX_ENTRIES) return std::nullopt;
  KeyValueStore::Entries entries;
  entries.reserve(count);
  for (std::size_t index = 0; index < count; ++index) {
    if (rest.size() < 2 || (rest[0] != WHOLE_KIND && rest[0] != TEXT_KIND) || rest[1] != ' ') return std::nullopt;
    const char kind = rest[0];
    rest.remove_prefix(2);
    std::size_t keySize = 0;
    std::size_t valueSize = 0;
    if (!readNumber(rest, ' ', keySize) || !readNumber(rest, '\n', valueSize)) return std::nullopt;
    if (rest.size() < keySize || rest.size() - keySize < valueSize + 1) return std::nullopt;
    std::string key(rest.substr(0, keySize));
    const std::string_view payload = rest.substr(keySize, valueSize);
    if (rest[keySize + valueSize] != '\n') return std::nullopt;
    rest.remove_prefix(keySize + valueSize + 1);
    if (kind == WHOLE_KIND) {
      std::int64_t whole = 0;
      std::string_view digits = payload;
      if (digits.empty()) return std::nullopt;
      // Signed, so "-5" is read as written. A stored boolean comes back here as the whole number 0
      // or 1.
      auto [at, error] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
      if (error != std::errc() || at != digits.data() + digits.size()) return std::nullopt;
      entries.push_back({std::move(key), whole});
    } else {
      entries.push_back({std::move(key), std::string(payload)});
    }
  }
  // Bytes left after the last entry mean the count and the contents disagree.
  if (!rest.empty()) return std::nullopt;
  return entries;
}

}  // namespace platform
