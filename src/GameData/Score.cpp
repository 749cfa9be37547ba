/*
 * Keeps a score's date as text together with its day, month and year parts. A new entry is dated
 * today through setDate, which builds the text from the parts; restaureDate goes the other way and
 * cuts the parts out of a stored text that isFormatedDate accepts.
 */
#include "GameData/Score.h"

#include <ctime>

namespace {

std::string twoDigits(unsigned value) { return (value < 10 ? "0" : "") + std::to_string(value); }

bool isDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Expects digits only, which isFormatedDate checks before calling it.
unsigned toNumber(std::string_view digits) {
  unsigned value = 0;
  for (char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
  return value;
}

}  // namespace

Score::Score() { setDate(today()); }

std::chrono::year_month_day Score::today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0, so 124 and 0 mean January 2024.
  return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

void Score::setDate(std::chrono::year_month_day calendarDate) {
  day = twoDigits(static_cast<unsigned>(calendarDate.day()));
  month = twoDigits(static_cast<unsigned>(calendarDate.month()));
  year = std::to_string(static_cast<int>(calendarDate.year()));
  date = day + "/" + month + "/" + year;
}

void Score::restaureDate(const std::string& text) {
  date = text;
  // A text of another form is still kept as the date, while the parts stay as they were.
  if (isFormatedDate(text)) {
    day = text.substr(0, 2);
    month = text.substr(3, 2);
    year = text.substr(6);
  }
}

bool Score::isFormatedDate(std::string_view text) {
  // The length is tested first so that indexes 2 and 5 exist.
  if (text.size() != FORMATED_LENGTH || text[2] != '/' || text[5] != '/') return false;
  const std::string_view dayPart = text.substr(0, 2), monthPart = text.substr(3, 2), yearPart = text.substr(6);
  if (!isDigits(dayPart) || !isDigits(monthPart) || !isDigits(yearPart)) return false;
  const unsigned dayNumber = toNumber(dayPart), monthNumber = toNumber(monthPart);
  return dayNumber >= 1 && dayNumber <= 31 && monthNumber >= 1 && monthNumber <= 12;
}
