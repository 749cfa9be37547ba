#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Name-value pairs in the order they appear on the wire; a name may repeat.
using FormFields = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded bodies, as HTML forms send them. Shared by the game's
// leaderboard client and the leaderboard service, so both sides agree byte for byte.
class FormCodec {
 public:
  // Space becomes '+', the unreserved bytes stay, every other byte becomes %XX (upper-case hex).
  static std::string encode(const FormFields& fields);

  // Pairs split at '&', name and value at the first '='; empty pieces between '&' are skipped and
  // a piece without '=' has an empty value. Values are bytes: UTF-8 is the caller's to check.
  // Nothing when a '%' is not followed by two hex digits.
  static std::optional<FormFields> decode(std::string_view body);

 private:
  static void appendEncoded(std::string& out, std::string_view text);
  static std::optional<std::string> decodeComponent(std::string_view text);
  static int hexValue(char digit);
};

}  // namespace platform
