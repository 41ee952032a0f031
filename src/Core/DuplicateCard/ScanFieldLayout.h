#pragma once

// The arrangement of the duplicate scan picture: loose page tiles in a jittered grid and candidate
// groups of two or three tiles around well-spread centres (best-candidate sampling over 24 seeds),
// the top-left corner kept free for the card's text. Deterministic: the same size always gives the
// same layout; every random number is unitNoise of an integer seed. layout() keeps one entry, reused
// while the size stays within half a point, so a size that jitters by a fraction never rebuilds.
// Also the confirmation clock of the compare stage and the few timing curves the drawing and its
// tests share. Any thread: the cache and the clock hold their own locks, the build runs outside them.

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <mutex>

namespace qm::ScanField {

// The fractional part of sin(12.9898 n) x 43758.5453, in [0, 1).
double unitNoise(qint64 n);
// u^2 (3 - 2u).
double smooth(double u);
double clamp01(double u);

struct Tile {
    QPointF home;
    QSizeF size;
    double phase = 0;
    double read = 0;
    double dropDelay = 0;
    int group = -1;
    int slot = 0;
    bool operator==(const Tile&) const = default;
};

struct Group {
    QList<int> members;
    bool passes = true;
    double sampleAt = 0;
    double start = 0;
    double end = 1;
    bool operator==(const Group&) const = default;
};

struct Layout {
    QList<Tile> tiles;
    QList<Group> groups;
    // What build() derived, for tests and the drawing.
    QRectF inner;
    double base = 0;
    double hole = 0;
    bool operator==(const Layout&) const = default;
};

Layout build(QSizeF size);
// The cached layout; `built` (when given) says whether this call built it.
Layout layout(QSizeF size, bool* built = nullptr);

// The scan band's height as a fraction of the canvas: 4 % to 96 % and back every 3.4 s.
double bandFraction(double age);

// The badge of a confirmed group: its settled radius for a span, and its radius `seconds` after the
// confirmation (0 before 0.12 s, overshooting, r0 from 0.57 s on).
double badgeBaseRadius(double span);
double badgeRadius(double span, double seconds);

// When each group of the compare stage was first seen confirmed, on the field's age clock. A group
// first seen more than 0.08 past its point counts as confirmed 30 s ago (its burst long over).
class Confirmations {
public:
    double seconds(int group, double now, double since);
    void clear();

private:
    std::mutex m_lock;
    QHash<int, double> m_first;
};

} // namespace qm::ScanField
