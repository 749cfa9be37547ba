#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace automation {

// A small JSON value for the trace: objects keep their keys in insertion order.
class Json {
 public:
  using Array = std::vector<Json>;
  using Object = std::vector<std::pair<std::string, Json>>;

  Json() : value(nullptr) {}
  Json(std::nullptr_t) : value(nullptr) {}
  Json(bool b) : value(b) {}
  Json(int n) : value(static_cast<double>(n)) {}
  Json(unsigned n) : value(static_cast<double>(n)) {}
  Json(long n) : value(static_cast<double>(n)) {}
  Json(unsigned long n) : value(static_cast<double>(n)) {}
  Json(long long n) : value(static_cast<double>(n)) {}
  Json(unsigned long long n) : value(static_cast<double>(n)) {}
  Json(double d) : value(d) {}
  Json(float f) : value(static_cast<double>(f)) {}
  Json(const char* s) : value(std::string(s)) {}
  Json(std::string s) : value(std::move(s)) {}
  Json(Array a) : value(std::move(a)) {}

  static Json object() {
    Json j;
    j.value = Object{};
    return j;
  }
  static Json array() {
    Json j;
    j.value = Array{};
    return j;
  }

  // Sets a key of an object (a null value becomes an object first); replaces an existing key.
  Json& operator[](const std::string& key);
  void push(Json item);

  std::string dump() const;

 private:
  void dumpTo(std::string& out) const;
  std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value;
};

}  // namespace automation
