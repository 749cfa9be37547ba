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
void dumpString(const std::string& s, std::string& out) {
  out += '"';
  for (const char byte : s) {
    const auto c = static_cast<unsigned char>(byte);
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
