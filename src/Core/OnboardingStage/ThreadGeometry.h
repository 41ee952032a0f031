#pragma once

// The glowing thread of the first run's stage, as geometry: which curves, straight traces and marks
// join the places the pages marked (their frames in the pages' own space, page n spanning heights
// n x H to (n + 1) x H), how much of each is lit by the reading line at 62 % of the stage height,
// and where the bright head sits. A piece needs every place it names; a place not marked (its page
// not laid out) leaves its pieces out. Pieces outside the visible band (the stage and 120 points
// above and below) are left out, a curve only when the reading line does not cross it, a trace once
// it lies below the band or more than 300 points above it. The painter (the stage's thread item)
// draws the plan with the stroke tables below. Pure; never fails.

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace qm {

// A place a page marks for the thread.
struct OnboardingAnchor {
    enum class Kind { heroWindowBottom, pill, eclipse, picker, accountCards, horizonApex, readyButton };
    Kind kind = Kind::heroWindowBottom;
    int page = 0;   // pill only: the page it heads (0 to 4)

    static OnboardingAnchor pillOf(int page) { return {Kind::pill, page}; }
    // "heroWindowBottom", "pill1", "eclipse", ... as the views name them; none for another text.
    static std::optional<OnboardingAnchor> fromId(const QString& id);
    QString id() const;
    bool operator==(const OnboardingAnchor& o) const { return kind == o.kind && (kind != Kind::pill || page == o.page); }
};
size_t qHash(const OnboardingAnchor& anchor, size_t seed = 0);

using OnboardingAnchors = QHash<OnboardingAnchor, QRectF>;

// One cubic curve.
struct ThreadCubic {
    QPointF start, control1, control2, end;

    QPointF pointAt(double t) const;
    double length() const;
    // The first `fraction` of the curve's length (0...1), as a curve of its own.
    ThreadCubic trimmed(double fraction) const;
    // Leaves `a` and arrives at `b` vertically: controls (a.x, m) and (b.x, m), m the middle height.
    static ThreadCubic sCurve(QPointF a, QPointF b);
};

// One stroke of a lit piece: colour index into the ramp (3, 4 or 6), opacity, width.
struct ThreadStroke {
    int rampIndex = 0;
    double opacity = 0;
    double width = 0;
};

struct ThreadPlan {
    struct Stretch {
        ThreadCubic curve;
        double y0 = 0, y1 = 0;
        double lit = 0;   // the lit share of its length, 0...1
    };
    struct Trace {
        QPointF from, to;
        bool horizontal = false;
        double lit = 0;
    };
    struct Mark {
        QPointF at;
        double glow = 0;   // 0...1
    };
    double shift = 0;        // pos x H: the pages' space is drawn moved up by this
    double readingLine = 0;  // in the pages' space
    double bandTop = 0, bandBottom = 0;
    QList<Stretch> stretches;   // those drawn, in order
    QList<Trace> traces;
    QList<Mark> marks;
    std::optional<QPointF> head;
    bool isEmpty() const { return stretches.isEmpty() && traces.isEmpty() && marks.isEmpty(); }
};

struct ThreadHead {
    double halo = 0;    // radius
    double flare = 0;   // half width of the flat flare
    double core = 0;    // radius
    double haloOpacity = 0;
    double flareOpacity = 0;
};

namespace ThreadGeometry {

constexpr double bandMargin = 120;
constexpr double traceLead = 300;
constexpr double markRise = 40;

// Every piece the marked places make, before any band is applied (in the order they are drawn).
ThreadPlan pieces(const OnboardingAnchors& anchors, double width);
// The plan for the stage at `pos` (pages) of `size`.
ThreadPlan plan(const OnboardingAnchors& anchors, double pos, QSizeF size);
ThreadHead head(double velocity);
// Where the plan's drawing falls, in the stage's own coordinates (the shift applied): boxes that
// together hold every pixel it paints, each piece's outline grown by half its widest stroke and two
// points for the antialiased edge, a curve boxed piecewise (so a sweeping curve does not claim the
// whole box it spans), the marks with their outer glow, the head with its halo and flare (`head`).
QList<QRectF> reach(const ThreadPlan& plan, const ThreadHead& head);

// Stroke tables, outermost first; ramp indices into the stage ramp.
const QList<ThreadStroke>& stretchStrokes();
const QList<ThreadStroke>& traceStrokes();

} // namespace ThreadGeometry
} // namespace qm
