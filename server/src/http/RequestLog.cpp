/*
 * Turns a request entry into one text line with a UTC timestamp and appends it to the shared
 * stream. Formatting touches no members, so it runs before the mutex is taken and only the stream
 * write is serialized.
 */
#include "RequestLog.h"

#include <ctime>
#include <iomanip>
#include <sstream>

namespace ranking {

void RequestLog::write(const Entry& entry) {
  const std::string text = line(entry, std::chrono::system_clock::now());
  std::lock_guard lock(mutex);
  out << text << '\n' << std::flush;
}

// Empty text fields print as "-" so the columns keep their positions, while an absent duration or
// note is left out entirely.
std::string RequestLog::line(const Entry& entry, std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  std::ostringstream stamp;
  stamp << std::put_time(&utc, "%Y-%m-%dT%H:%M:%SZ");

  std::string text = stamp.str();
  text += ' ';
  appendEscaped(text, entry.peer.empty() ? "-" : entry.peer, MAX_PATH_SHOWN);
  text += ' ';
  appendEscaped(text, entry.method.empty() ? "-" : entry.method, MAX_PATH_SHOWN);
  text += ' ';
  appendEscaped(text, entry.path.empty() ? "-" : entry.path, MAX_PATH_SHOWN);
  text += ' ';
  text += std::to_string(entry.status);
  text += " type=";
  appendEscaped(text, entry.type.empty() ? "-" : entry.type, MAX_PATH_SHOWN);
  text += " success=";
  appendEscaped(text, entry.success.empty() ? "-" : entry.success, MAX_PATH_SHOWN);
  if (entry.took) {
    std::ostringstream took;
    // The count is in microseconds, so 1234 prints as "1.2ms".
    took << std::fixed << std::setprecision(1) << static_cast<double>(entry.took->count()) / 1000.0 << "ms";
    text += ' ';
    text += took.str();
  }
  if (!entry.note.empty()) {
    text += " note=\"";
    // Spaces can stay because quotes delimit the note; a quote inside it becomes \x22 and cannot
    // end it early.
    appendEscaped(text, entry.note, MAX_NOTE_SHOWN, true);
    text += '"';
  }
  return text;
}

void RequestLog::appendEscaped(std::string& line, std::string_view text, std::size_t maxShown, bool keepSpaces) {
  static constexpr char HEX_DIGITS[] = "0123456789abcdef";
  // The limit counts input bytes, so 120 escaped bytes still take 480 characters.
  const bool cut = text.size() > maxShown;
  for (const char character : text.substr(0, maxShown)) {
    // Without the unsigned cast, a byte from 0x80 up could be negative and index outside
    // HEX_DIGITS.
    const auto byte = static_cast<unsigned char>(character);
    if ((byte >= 0x21 || (keepSpaces && byte == ' ')) && byte <= 0x7E && byte != '\\' && byte != '"') {
      line += character;
    } else {
      line += "\\x";
      line += HEX_DIGITS[byte >> 4];
      line += HEX_DIGITS[byte & 0x0F];
    }
  }
  if (cut) line += "...";
}

}  // namespace ranking
