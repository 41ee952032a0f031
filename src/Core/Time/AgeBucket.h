#pragma once

#include <QString>

#include <array>
#include <optional>

namespace qm {

// Nine file-age ranges, newest first. The raw values are stored keys of the storage index
// (the two year ranges keep "twoYears" and "fiveYears"): never change them.
enum class AgeBucket {
    today,
    earlierThisWeek,
    earlierThisMonth,
    oneToThreeMonths,
    threeToSixMonths,
    sixToTwelveMonths,
    oneToTwoYears,
    twoToFiveYears,
    older,
};

namespace AgeBuckets {
inline constexpr std::array<AgeBucket, 9> all = {
    AgeBucket::today,           AgeBucket::earlierThisWeek,   AgeBucket::earlierThisMonth,
    AgeBucket::oneToThreeMonths, AgeBucket::threeToSixMonths, AgeBucket::sixToTwelveMonths,
    AgeBucket::oneToTwoYears,   AgeBucket::twoToFiveYears,    AgeBucket::older,
};

QString rawValue(AgeBucket bucket);
std::optional<AgeBucket> fromRawValue(const QString& raw);
// Row label of the file-age card, e.g. "1–3 months".
QString label(AgeBucket bucket);
// Phrase for sentences, e.g. "1–3 months ago".
QString phrase(AgeBucket bucket);
} // namespace AgeBuckets

} // namespace qm
