#pragma once
#include <string>

// One row of the online leaderboard. Position and score stay the texts the service sent: they are
// shown, never computed with.
class Ranking {
 public:
  Ranking(std::string nick, std::string ranking, std::string score, unsigned charId);

  const std::string& getNick() const { return nick; }
  const std::string& getRanking() const { return ranking; }
  const std::string& getScore() const { return score; }
  unsigned getCharId() const { return charId; }

 private:
  std::string nick;
  std::string ranking;
  std::string score;
  unsigned charId;
};
