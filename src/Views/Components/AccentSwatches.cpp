/*
 * Turns the accent enumeration into two lists of maps for QML. One builder walks the cases in
 * order and keeps an accent when having a gradient ramp matches the requested group, so an accent
 * lands in exactly one of the lists.
 */
#include "AccentSwatches.h"

#include "Core/Settings/AccentColors.h"

#include <QColor>

namespace qm {

namespace {

QVariantList group(bool gradients)
{
    QVariantList list;
    for (AccentChoice accent : allCases<AccentChoice>()) {
        const auto ramp = AccentColors::gradientStops(accent);
        if (ramp.has_value() != gradients)
            continue;
        QVariantList stops;
        for (const QColor& stop : AccentColors::swatch(accent).stops)
            stops.append(stop);
        list.append(QVariantMap{{QStringLiteral("name"), rawValue(accent)},
                                {QStringLiteral("label"), label(accent)},
                                {QStringLiteral("color"), AccentColors::toColor(AccentColors::swatchColor(accent))},
                                {QStringLiteral("stops"), stops},
                                {QStringLiteral("gradient"), gradients}});
    }
    return list;
}

} // namespace

QVariantList AccentSwatches::gradients() const
{
    // Built at the first read and kept for the process, so the label texts stay as they were then.
    static const QVariantList list = group(true);
    return list;
}

QVariantList AccentSwatches::flat() const
{
    static const QVariantList list = group(false);
    return list;
}

} // namespace qm

#include "moc_AccentSwatches.cpp"
