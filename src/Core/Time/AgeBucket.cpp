/*
 * Maps each age bucket to its stored key and its two display texts through one table indexed by
 * the enum's value. Table rows must therefore follow the enum's order. Keys are returned as they
 * stand, while label and phrase are translated at each call, so they follow the translator
 * installed at that moment.
 */
#include "Core/Time/AgeBucket.h"

#include <QCoreApplication>

namespace qm::AgeBuckets {

namespace {
// Only label and phrase are marked for translation; raw is a key and must read the same in every
// language.
struct Texts {
    const char* raw;
    const char* label;
    const char* phrase;
};

// The dash is U+2013.
constexpr Texts texts[] = {
    {"today", QT_TRANSLATE_NOOP("AgeBucket", "Today"), QT_TRANSLATE_NOOP("AgeBucket", "today")},
    {"earlierThisWeek", QT_TRANSLATE_NOOP("AgeBucket", "Earlier this week"),
     QT_TRANSLATE_NOOP("AgeBucket", "earlier this week")},
    {"earlierThisMonth", QT_TRANSLATE_NOOP("AgeBucket", "Earlier this month"),
     QT_TRANSLATE_NOOP("AgeBucket", "earlier this month")},
    {"oneToThreeMonths", QT_TRANSLATE_NOOP("AgeBucket", "1\u20133 months"),
     QT_TRANSLATE_NOOP("AgeBucket", "1\u20133 months ago")},
    {"threeToSixMonths", QT_TRANSLATE_NOOP("AgeBucket", "3\u20136 months"),
     QT_TRANSLATE_NOOP("AgeBucket", "3\u20136 months ago")},
    {"sixToTwelveMonths", QT_TRANSLATE_NOOP("AgeBucket", "6\u201312 months"),
     QT_TRANSLATE_NOOP("AgeBucket", "6\u201312 months ago")},
    {"twoYears", QT_TRANSLATE_NOOP("AgeBucket", "1\u20132 years"),
     QT_TRANSLATE_NOOP("AgeBucket", "1\u20132 years ago")},
    {"fiveYears", QT_TRANSLATE_NOOP("AgeBucket", "2\u20135 years"),
     QT_TRANSLATE_NOOP("AgeBucket", "2\u20135 years ago")},
    {"older", QT_TRANSLATE_NOOP("AgeBucket", "Older"),
     QT_TRANSLATE_NOOP("AgeBucket", "over 5 years ago")},
};
// This catches a missing or extra row but not two swapped ones, which would compile and exchange
// their keys.
static_assert(std::size(texts) == all.size());
} // namespace

QString rawValue(AgeBucket bucket)
{
    return QString::fromLatin1(texts[int(bucket)].raw);
}

std::optional<AgeBucket> fromRawValue(const QString& raw)
{
    // The match is exact and case-sensitive, and goes by the table, not the enumerator: "twoYears"
    // gives oneToTwoYears, while "oneToTwoYears" gives nothing.
    for (AgeBucket bucket : all) {
        if (raw == QLatin1String(texts[int(bucket)].raw))
            return bucket;
    }
    return std::nullopt;
}

QString label(AgeBucket bucket)
{
    // The context has to equal the one in the QT_TRANSLATE_NOOP marks, or the lookup finds no
    // translation and returns the English source.
    return QCoreApplication::translate("AgeBucket", texts[int(bucket)].label);
}

QString phrase(AgeBucket bucket)
{
    return QCoreApplication::translate("AgeBucket", texts[int(bucket)].phrase);
}

} // namespace qm::AgeBuckets
