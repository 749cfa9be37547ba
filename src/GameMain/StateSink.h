#pragma once
#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

// Where game objects write the state a frame leaves behind (key/value pairs, nested objects and
// lists), without knowing who reads it or in what form. The tools that record runs implement it.
class StateSink {
 public:
  using Fill = std::function<void(StateSink&)>;

  virtual ~StateSink() = default;

  void put(std::string_view key, bool value) { putBool(key, value); }
  template <typename Number>
    requires(std::is_arithmetic_v<Number> && !std::same_as<Number, bool>)
  void put(std::string_view key, Number value) {
    putNumber(key, static_cast<double>(value));
  }
  void put(std::string_view key, std::string_view text) { putText(key, text); }
  void put(std::string_view key, const char* text) { putText(key, text); }
  void put(std::string_view key, const std::string& text) { putText(key, text); }
  // A nested object under key, written by fill.
  virtual void putObject(std::string_view key, const Fill& fill) = 0;
  // A list under key, written by fill with add() and addObject().
  virtual void putList(std::string_view key, const Fill& fill) = 0;

  // In a list: appends one value or one object.
  template <typename Number>
    requires(std::is_arithmetic_v<Number> && !std::same_as<Number, bool>)
  void add(Number value) {
    addNumber(static_cast<double>(value));
  }
  void add(std::string_view text) { addText(text); }
  virtual void addObject(const Fill& fill) = 0;

 protected:
  virtual void putBool(std::string_view key, bool value) = 0;
  virtual void putNumber(std::string_view key, double value) = 0;
  virtual void putText(std::string_view key, std::string_view text) = 0;
  virtual void addNumber(double value) = 0;
  virtual void addText(std::string_view text) = 0;
};
