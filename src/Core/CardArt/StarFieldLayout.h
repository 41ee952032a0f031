#pragma once

// The projects star field's layout: how many glass cards fit the canvas, which projects they show
// (the largest, never more than seven), their order (undated first, then oldest to newest, so the
// newest stands rightmost) and each card's rectangle, age position, brightness and jitter; and the
// grid floor's one dot rule. Pure; any thread. An empty entry list or a degenerate canvas gives an
// empty layout.

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace qm {

struct StarEntry {
    QString id;
    QString name;
    QString sizeText;
    QString ageText;
    std::optional<double> ageDays;
    double bytes = 0;
    bool operator==(const StarEntry&) const = default;
};

struct StarCard {
    int entry = 0;     // index into the given entries
    QRectF rect;
    double age = 0;    // t: 0 for the oldest shown, 1 for the newest
    double brightness = 0;
    double jitter = 1;
};

struct StarFieldLayout {
    double ground = 0, rise = 0, minHeight = 0, reference = 0;
    double slot = 0, left = 0;
    QList<StarCard> cards; // in age order, left to right
    int largest = -1;      // index into the entries
    int newest = -1;       // index into the entries (the last card's)

    static StarFieldLayout of(const QList<StarEntry>& entries, double width, double height, bool labelled);

    // The grid floor's columns from the newest card's centre and which of them carry dots on the
    // even rows: even columns counted from the newest card's, so the pattern stays put.
    static QList<double> floorColumns(double newestX, double width);
    static bool columnDotted(double columnX, double newestX);
};

} // namespace qm
