#pragma once
#include <chrono>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace ranking {

// One line per request. Only fields chosen by the server are written (never a form value the
// client chose, so never a password), and anything printed from the request is escaped so a
// client cannot forge lines.
class RequestLog {
 public:
  struct Entry {
    std::string_view peer;
    std::string_view method;
    std::string_view path;
    int status = 0;
    std::string_view type;     // a known request type, or empty
    std::string_view success;  // the reply's success value, or empty
    std::string_view note;
    std::optional<std::chrono::microseconds> took;
  };

  static constexpr std::size_t MAX_PATH_SHOWN = 120;
  static constexpr std::size_t MAX_NOTE_SHOWN = 200;

  explicit RequestLog(std::ostream& givenOut) : out(givenOut) {}

  void write(const Entry& entry);
  static std::string line(const Entry& entry, std::chrono::system_clock::time_point when);

 private:
  static void appendEscaped(std::string& line, std::string_view text, std::size_t maxShown, bool keepSpaces = false);

  std::mutex mutex;
  std::ostream& out;
};

}  // namespace ranking
