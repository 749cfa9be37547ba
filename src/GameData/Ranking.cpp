/*
 * Builds a leaderboard row by moving the three texts into it.
 */
#include "GameData/Ranking.h"

Ranking::Ranking(std::string nickText, std::string position, std::string scoreText, unsigned heroId)
    : nick(std::move(nickText)), ranking(std::move(position)), score(std::move(scoreText)), charId(heroId) {}
