// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Final scores, their Japanese large-number texts, ranks and ranking points.
#include <array>
#include <cstdint>
#include <string>

// Money × Stones², in signed 64-bit arithmetic.
std::int64_t FinalScore(std::int64_t money, std::int32_t stones);

// The score column's text: " ＝ " and the 兆, 億 and 万 parts that are above zero with their units,
// then the rest and "点" (UTF-8), e.g. " ＝ 1億2345万6789点".
std::string ScoreText(std::int64_t score);

// The number in decimal digits grouped in threes with commas, e.g. "358,528,223" or "-1,024".
std::string GroupedDigits(std::int64_t value);

// Rank 1..4 of each player (index 1..4): one more than the number of players with a strictly higher
// score, so equal scores share a rank and the ranks after them are skipped.
std::array<int, 5> Ranks(const std::array<std::int64_t, 5>& scores);

// 0 when several players share rank 1, else the number of the one winner.
int Winner(const std::array<int, 5>& ranks);

int RankPoints(int rank);   // 10, 6, 3, 0
