// SPDX-License-Identifier: GPL-3.0-or-later
#include "Score.h"

std::int64_t FinalScore(std::int64_t money, std::int32_t stones) {
    const std::int64_t s = stones;
    // Stones count squared, so 500 ryo with 12 stones scores 500 × 144 = 72000.
    return money * s * s;
}

std::string ScoreText(std::int64_t score) {
    const std::int64_t cho = score / 1000000000000LL;
    const std::int64_t oku = (score % 1000000000000LL) / 100000000LL;
    const std::int64_t man = (score % 100000000LL) / 10000LL;
    // The rest is always printed, even when zero: 50000 gives man 5 and rest 0, so " ＝ 5万0点".
    const std::int64_t rest = score % 10000LL;
    std::string text = " ＝ ";
    if (cho > 0) text += std::to_string(cho) + "兆";
    if (oku > 0) text += std::to_string(oku) + "億";
    if (man > 0) text += std::to_string(man) + "万";
    text += std::to_string(rest) + "点";
    return text;
}

std::string GroupedDigits(std::int64_t value) {
    const std::string digits = std::to_string(value);
    const std::size_t first = digits[0] == '-' ? 1 : 0;
    std::string text = digits.substr(0, first);
    for (std::size_t i = first; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits after it, counting itself, are a multiple of
        // three, never before the first digit: "1234" gets one before '2', giving "1,234".
        if (i > first && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::array<int, 5> Ranks(const std::array<std::int64_t, 5>& scores) {
    std::array<int, 5> ranks{};
    for (int p = 1; p <= 4; ++p) {
        ranks[p] = 1;
        for (int q = 1; q <= 4; ++q)
            if (scores[q] > scores[p]) ++ranks[p];
    }
    return ranks;
}

int Winner(const std::array<int, 5>& ranks) {
    int winner = -1;
    for (int p = 1; p <= 4; ++p)
        if (ranks[p] == 1) winner = winner < 0 ? p : 0;
    // No player at rank 1 also gives 0.
    return winner < 0 ? 0 : winner;
}

int RankPoints(int rank) {
    switch (rank) {
        case 1: return 10;
        case 2: return 6;
        case 3: return 3;
        default: return 0;
    }
}
