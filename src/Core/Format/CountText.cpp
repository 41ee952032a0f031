/*
 * Chooses a wording, then substitutes each %n in it, so either may omit it.
 */
#include "Core/Format/CountText.h"

#include <QLocale>

namespace qm {

QString countText(qint64 count, const QString& one, const QString& many)
{
    QString text = count == 1 ? one : many;
    return text.replace(QLatin1String("%n"), QLocale().toString(count));
}

} // namespace qm
