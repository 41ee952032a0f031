/*
 * Turns what a settings control reports into the value to store, and stores nothing itself. The
 * static functions do the arithmetic, and dial() hands its result to QML with an empty optional
 * turned into an invalid QVariant, which is read there as undefined.
 */
#include "PaneRules.h"

#include "Core/Appearance/AppearanceDial.h"
#include "Core/Settings/SettingEnums.h"

#include <QQmlEngine>

#include <algorithm>

#include <cmath>

namespace qm {

std::optional<int> PaneRules::dialWrite(double position, int from, int to, int step, int stored)
{
    // A step of 0 would divide by zero, and NaN or infinity cannot be converted to int.
    if (step <= 0 || !std::isfinite(position))
        return std::nullopt;
    // With step 5, 47.5 gives 9.5, rounds to 10 and becomes 50.
    const int value = std::clamp(int(std::round(position / step)) * step, from, to);   // std::round: halves away from zero
    if (value == stored)
        return std::nullopt;
    return value;
}

bool PaneRules::atDefaults(qint64 glass, qint64 colour, qint64 ambient)
{
    for (const qint64 value : {glass, colour, ambient})
        if (DialStep::fromSetting(value) != 10)
            return false;
    return true;
}

QStringList PaneRules::columnsAfter(const QStringList& hidden, const QString& column, bool shown)
{
    QStringList after;
    for (const QString& entry : hidden)
        if (entry != column)
            after.append(entry);
    if (!shown)
        after.append(column);
    return after;
}

int PaneRules::stepped(int value, int from, int to, int step, bool up)
{
    // Added in 64 bits so a value near the int limits cannot wrap; 95 plus 10 with an end of 100
    // gives 100.
    const qint64 next = qint64(value) + (up ? step : -step);
    return int(std::clamp<qint64>(next, from, to));
}

int PaneRules::rowHeight(int density)
{
    switch (density) {
    case 0: return 54;
    case 2: return 34;
    default: return 46;
    }
}

int PaneRules::accentCase(const QString& name) const
{
    for (const AccentChoice accent : allCases<AccentChoice>())
        if (rawValue(accent) == name)
            return int(accent);
    return -1;
}

PaneRules* PaneRules::create(QQmlEngine*, QJSEngine*) { return new PaneRules; }

QVariant PaneRules::dial(double position, int from, int to, int step, int stored) const
{
    const std::optional<int> value = dialWrite(position, from, to, step, stored);
    return value ? QVariant(*value) : QVariant();
}

} // namespace qm

#include "moc_PaneRules.cpp"
