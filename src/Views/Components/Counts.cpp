#include "Counts.h"

#include "Core/Format/CountText.h"

#include <cmath>

namespace qm {

QString Counts::text(double count, const QString& one, const QString& many) const
{
    // QML numbers are doubles; a count that is not a whole number is no count.
    const qint64 whole = std::isfinite(count) ? qint64(std::llround(count)) : 0;
    return countText(whole, one, many);
}

} // namespace qm

#include "moc_Counts.cpp"
