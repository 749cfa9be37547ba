#include "automation/Json.h"

#include <cmath>
#include <cstdio>

namespace automation {

Json& Json::operator[](const std::string& key) {
  if (std::holds_alternative<std::nullptr_t>(value)) value = Object{};
  auto& object = std::get<Object>(value);
  for (auto& [k, v] : object) {
    if (k == key) return v;
  }
  object.emplace_back(key, Json());
  return object.back().second;
}

void Json::push(Json item) {
  if (std::holds_alternative<std::nullptr_t>(value)) value = Array{};
  std::get<Array>(value).push_back(std::move(item));
}

std::string Json::dump() const {
  std::string out;
  dumpTo(out);
  return out;
}

namespace {
constexpr const char* REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at `at`, or 0 with `skip` set to the bytes that stand
// for one replacement character (the longest start of a sequence that could still have been valid, so
// one broken character costs one replacement, as decoders commonly count it).
std::size_t utf8SequenceAt(const std::string& s, std::size_t at, std::size_t& skip) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  skip = 1;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte, narrowed by some leads
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= s.size()) return 0;
    const unsigned char next = byte(at + i);
    const unsigned char from = i == 1 ? low : 0x80;
    const unsigned char to = i == 1 ? high : 0xBF;
    if (next < from || next > to) return 0;
    skip = i + 1;
  }
  return length;
}

// Text from outside (a leaderboard nick, say) may be any bytes; every line of the trace stays valid JSON
// in UTF-8, so broken sequences become U+FFFD instead of passing through raw.
void dumpString(const std::string& s, std::string& out) {
  out += '"';
  for (std::size_t at = 0; at < s.size();) {
    const auto c = static_cast<unsigned char>(s[at]);
    if (c >= 0x80) {
      std::size_t skip = 1;
      const std::size_t length = utf8SequenceAt(s, at, skip);
      if (length == 0) {
        out += REPLACEMENT_CHARACTER;
        at += skip;
      } else {
        out.append(s, at, length);
        at += length;
      }
      continue;
    }
    ++at;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void dumpNumber(double d, std::string& out) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  if (d == std::floor(d) && std::fabs(d) < 9.0e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    out += buf;
    return;
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", d);
  out += buf;
}
}  // namespace

void Json::dumpTo(std::string& out) const {
  if (std::holds_alternative<std::nullptr_t>(value)) {
    out += "null";
  } else if (auto* b = std::get_if<bool>(&value)) {
    out += *b ? "true" : "false";
  } else if (auto* d = std::get_if<double>(&value)) {
    dumpNumber(*d, out);
  } else if (auto* s = std::get_if<std::string>(&value)) {
    dumpString(*s, out);
  } else if (auto* a = std::get_if<Array>(&value)) {
    out += '[';
    for (std::size_t i = 0; i < a->size(); ++i) {
      if (i) out += ',';
      (*a)[i].dumpTo(out);
    }
    out += ']';
  } else if (auto* o = std::get_if<Object>(&value)) {
    out += '{';
    for (std::size_t i = 0; i < o->size(); ++i) {
      if (i) out += ',';
      dumpString((*o)[i].first, out);
      out += ':';
      (*o)[i].second.dumpTo(out);
    }
    out += '}';
  }
}

}  // namespace automation
