/*
 * Converts between name-value pairs and a form body. Decoding cuts the body at its separators
 * before undoing any escapes, so an escaped '&' or '=' stays part of its name or value. One
 * malformed escape rejects the whole body.
 */
#include "protocol/FormCodec.h"

namespace platform {

namespace {

// Letters and digits are compared as ASCII ranges, independent of locale; '~' is not in the set
// and becomes %7E.
bool staysAsIs(unsigned char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         byte == '*' || byte == '-' || byte == '.' || byte == '_';
}

}  // namespace

std::string FormCodec::encode(const FormFields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    // Each pair adds at least '=', so a non-empty body means a pair came before, even one with an
    // empty name.
    if (!body.empty()) body += '&';
    appendEncoded(body, name);
    body += '=';
    appendEncoded(body, value);
  }
  return body;
}

std::optional<FormFields> FormCodec::decode(std::string_view body) {
  FormFields fields;
  while (!body.empty()) {
    const std::size_t end = body.find('&');
    const std::string_view piece = body.substr(0, end);
    body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
    if (piece.empty()) continue;

    const std::size_t equals = piece.find('=');
    // Without '=' the position is npos, and the whole piece becomes the name.
    auto name = decodeComponent(piece.substr(0, equals));
    auto value = decodeComponent(equals == std::string_view::npos ? std::string_view{} : piece.substr(equals + 1));
    if (!name || !value) return std::nullopt;
    fields.emplace_back(std::move(*name), std::move(*value));
  }
  return fields;
}

void FormCodec::appendEncoded(std::string& out, std::string_view text) {
  static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
  for (const char character : text) {
    // Plain char may be signed; unsigned, the byte 0xC3 shifts to 12 and masks to 3, giving %C3
    // instead of a negative index.
    const auto byte = static_cast<unsigned char>(character);
    if (staysAsIs(byte)) {
      out += character;
    } else if (byte == ' ') {
      out += '+';
    } else {
      out += '%';
      out += HEX_DIGITS[byte >> 4];
      out += HEX_DIGITS[byte & 0x0F];
    }
  }
}

std::optional<std::string> FormCodec::decodeComponent(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char character = text[i];
    if (character == '+') {
      decoded += ' ';
    } else if (character == '%') {
      // The '%' and its two digits must all remain: "%4" has two characters left and fails.
      if (text.size() - i < 3) return std::nullopt;
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      decoded += static_cast<char>(high * 16 + low);
      // The loop's own step passes the last digit, so "%2F" adds one byte, 2 * 16 + 15 = 47.
      i += 2;
    } else {
      decoded += character;
    }
  }
  return decoded;
}

int FormCodec::hexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  // Negative because 0 is a valid digit value.
  return -1;
}

}  // namespace platform
