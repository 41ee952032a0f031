#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

// Brings stored dashboard card ids up to the current ones: renamed cards get their new id, retired
// cards go, and no id appears twice. The settings load runs it over the stored lists. Pure functions,
// any thread; malformed entries are dropped, never an error.
class DashboardCardMigration {
public:
    // The switched-on cards in order. With `insertsReclaimable`, a list that held a legacy id gets
    // "reclaimable" at the front unless it already has it.
    static QStringList normalise(const QStringList& cards, bool insertsReclaimable);
    // Layout entries "id|span|height": malformed ones go, span is clamped to 3...12, height is 0...2.
    static QStringList normaliseLayout(const QStringList& layout);
    // The cards the user has been shown.
    static QSet<QString> normaliseKnown(const QSet<QString>& known);

    // One stored layout text "id|span|height", split with empty parts kept: exactly three parts, a
    // decimal span (sign allowed, not yet clamped) and a height 0...2; anything else is none.
    struct LayoutEntry {
        QString id;
        qint64 span = 0;
        int height = 0;
    };
    static std::optional<LayoutEntry> parseLayoutEntry(const QString& text);

    static bool isLegacy(const QString& id);
    // A decimal integer: optional sign, then digits only, within 64 bits.
    static std::optional<qint64> strictInteger(QStringView text);
};

} // namespace qm
