#pragma once
#include <chrono>
#include <string>
#include <string_view>

// One entry of the best-score table: the run's points, hero, pet and their levels, and the local
// date it was created on, kept as the DD/MM/YYYY text that is shown and stored.
class Score {
 public:
  unsigned score = 0;
  unsigned charId = 0;
  unsigned charLvl = 0;
  unsigned petId = 0;
  unsigned petLvl = 0;

  Score();  // dated today

  const std::string& getFormatedDate() const { return date; }
  void restaureDate(const std::string& text);
  void setDate(std::chrono::year_month_day calendarDate);

  // Whether the text has the stored form DD/MM/YYYY with a real day and month.
  static bool isFormatedDate(std::string_view text);
  static std::chrono::year_month_day today();

 private:
  static constexpr std::size_t FORMATED_LENGTH = 10;

  std::string day;
  std::string month;
  std::string year;
  std::string date;
};
