// A count with its noun: the one wording for exactly one, the other for every other count, the count
// in the locale's digits, and the caller's other arguments left for it to fill.
#include "Core/Format/CountText.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace qm;

TEST(CountText, OneWordingForOneTheOtherForEveryOtherCount)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case { qint64 count; const char* text; };
    const Case cases[] = {
        {0, "0 copies"}, {1, "1 copy"}, {2, "2 copies"}, {-1, "-1 copies"}, {1234567, "1,234,567 copies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(countText(c.count, QStringLiteral("%n copy"), QStringLiteral("%n copies")), QString::fromUtf8(c.text));
    }
    // The count may stand anywhere; %1 and the like stay for the caller.
    EXPECT_EQ(countText(1, QStringLiteral("Move %n copy of %1?"), QStringLiteral("Move %n copies of %1?")).arg("a"),
              QStringLiteral("Move 1 copy of a?"));
    QLocale::setDefault(saved);
}
