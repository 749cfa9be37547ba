#pragma once
#include <string>
#include <string_view>

namespace ranking {

// Appends one CSV field (RFC 4180): as it is when plain, else in quotes with its quotes doubled. An
// empty field is quoted too, since PostgreSQL's COPY reads a bare empty field as NULL.
inline void appendCsvField(std::string& line, std::string_view value) {
  if (!value.empty() && value.find_first_of(",\"\r\n\\") == std::string_view::npos) {
    line += value;
    return;
  }
  line += '"';
  for (const char c : value) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

}  // namespace ranking
