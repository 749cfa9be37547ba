#pragma once
#include <cstddef>
#include <string_view>

// Lengths of UTF-8 text as the menus count them. Bytes that begin no character are not counted.
class TextLength {
 public:
  // Characters (code points).
  static std::size_t characters(std::string_view utf8);
  // 16-bit text units: a character beyond the basic plane counts twice.
  static std::size_t units16(std::string_view utf8);
  // Whether the text holds a control character (C0, DEL or C1).
  static bool hasControl(std::string_view utf8);
};
