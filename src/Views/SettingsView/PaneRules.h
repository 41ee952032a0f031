#pragma once

// The small rules the Appearance, Browsing, Files & Operations and Search panes apply to their
// controls: what a dial writes for a position, whether the three intensity dials sit at their middle,
// the hidden-columns list after a column's switch, where a stepper lands, and the file list's row
// height per density. Pure values; the QML singleton only forwards.
//
// Any thread for the static functions; the singleton lives on the main thread. Nothing fails.

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace qm {

class PaneRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // A dial moved to `position`: round(position / step) * step (halves away from zero), kept in
    // from...to; none when that is what is stored already.
    static std::optional<int> dialWrite(double position, int from, int to, int step, int stored);
    // The glass, colour-intensity and ambient-light dials all round to the middle step (48 to 52).
    static bool atDefaults(qint64 glass, qint64 colour, qint64 ambient);
    // `hidden` with every copy of `column` removed, and it appended once when it is turned off;
    // other entries (known or not) keep their order.
    static QStringList columnsAfter(const QStringList& hidden, const QString& column, bool shown);
    // A stepper's value one step up or down, landing on its end rather than short of it or past it.
    static int stepped(int value, int from, int to, int step, bool up);
    // The file list's row height for a density case (comfortable, standard, compact).
    static int rowHeight(int density);

    static PaneRules* create(QQmlEngine*, QJSEngine*);

    // For QML: the value to write, or undefined.
    Q_INVOKABLE QVariant dial(double position, int from, int to, int step, int stored) const;
    Q_INVOKABLE bool defaults(int glass, int colour, int ambient) const { return atDefaults(glass, colour, ambient); }
    Q_INVOKABLE QStringList columns(const QStringList& hidden, const QString& column, bool shown) const
    {
        return columnsAfter(hidden, column, shown);
    }
    Q_INVOKABLE int step(int value, int from, int to, int step, bool up) const { return stepped(value, from, to, step, up); }
    Q_INVOKABLE int height(int density) const { return rowHeight(density); }
    // The accent's case number for its stored name ("ocean"), or -1.
    Q_INVOKABLE int accentCase(const QString& name) const;

private:
    using QObject::QObject;
};

} // namespace qm
