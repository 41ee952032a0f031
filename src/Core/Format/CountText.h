#pragma once

#include <QString>

namespace qm {

// A count with its noun in the right number: "1 copy", "2 copies", "0 copies". The caller hands both
// wordings already translated (tr("%n copy"), tr("%n copies")), so each form may be worded in full
// (the verb too: "1 copy has changed", "2 copies have changed"); "%n" in the chosen wording becomes
// the count in the locale's digits and grouping. The one form goes with exactly one; every other
// count, zero included, takes the other. Pure; any thread.
QString countText(qint64 count, const QString& one, const QString& many);

} // namespace qm
