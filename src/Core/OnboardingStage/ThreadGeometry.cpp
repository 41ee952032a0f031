/*
 * Turns the marked frames into a plan and the plan into screen areas. pieces() builds the curves,
 * traces and marks in the pages' space with nothing lit; plan() copies those near the stage and
 * fills in their lit shares, glow and the head's place; reach() takes that plan and moves it into
 * stage coordinates by subtracting the shift. The curve maths at the top serves both ends:
 * trimmed() places the head and cuts the lit part, and splitCubic() is shared by trimmed() and the
 * boxing in reach().
 */
#include "Core/OnboardingStage/ThreadGeometry.h"

#include <QLineF>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace qm {

namespace {

using Kind = OnboardingAnchor::Kind;

// Read in both directions, by fromId() and id(). The pill kind is absent because its text carries
// a page digit and is handled apart in both.
const std::array<std::pair<Kind, const char*>, 6> kNames = {{
    {Kind::heroWindowBottom, "heroWindowBottom"},
    {Kind::eclipse, "eclipse"},
    {Kind::picker, "picker"},
    {Kind::accountCards, "accountCards"},
    {Kind::horizonApex, "horizonApex"},
    {Kind::readyButton, "readyButton"},
}};

// length() and trimmed() must sample alike, or a share of the one would not match a cut made by
// the other.
constexpr int kSamples = 48;

QPointF lerp(QPointF a, QPointF b, double t)
{
    return a + (b - a) * t;
}

// The curve split at parameter t (de Casteljau): the part before and the part after.
std::pair<ThreadCubic, ThreadCubic> splitCubic(const ThreadCubic& c, double t)
{
    const QPointF ab = lerp(c.start, c.control1, t), bc = lerp(c.control1, c.control2, t), cd = lerp(c.control2, c.end, t);
    const QPointF abc = lerp(ab, bc, t), bcd = lerp(bc, cd, t);
    const QPointF at = lerp(abc, bcd, t);
    return {{c.start, ab, abc, at}, {at, bcd, cd, c.end}};
}

} // namespace

std::optional<OnboardingAnchor> OnboardingAnchor::fromId(const QString& id)
{
    for (const auto& [kind, name] : kNames)
        if (id == QLatin1String(name))
            return OnboardingAnchor{kind, 0};
    // The size test comes first, so id[4] exists when it is read. "pill3" gives page 3; "pill5"
    // and "pill10" give none.
    if (id.size() == 5 && id.startsWith(QLatin1String("pill")) && id[4] >= QLatin1Char('0') && id[4] <= QLatin1Char('4'))
        return pillOf(id[4].digitValue());
    return std::nullopt;
}

QString OnboardingAnchor::id() const
{
    if (kind == Kind::pill)
        return QStringLiteral("pill%1").arg(page);
    for (const auto& [k, name] : kNames)
        if (k == kind)
            return QString::fromLatin1(name);
    return {};
}

size_t qHash(const OnboardingAnchor& anchor, size_t seed)
{
    // The page counts only for a pill, as in operator==; otherwise two equal anchors could hash
    // differently. The factor 16 keeps pages apart from kinds: pill 3 gives 1 * 16 + 3 = 19,
    // eclipse 32.
    return ::qHash(int(anchor.kind) * 16 + (anchor.kind == Kind::pill ? anchor.page : 0), seed);
}

QPointF ThreadCubic::pointAt(double t) const
{
    const double u = 1 - t;
    return start * (u * u * u) + control1 * (3 * u * u * t) + control2 * (3 * u * t * t) + end * (t * t * t);
}

double ThreadCubic::length() const
{
    double total = 0;
    QPointF last = start;
    for (int i = 1; i <= kSamples; ++i) {
        const QPointF p = pointAt(double(i) / kSamples);
        total += QLineF(last, p).length();
        last = p;
    }
    return total;
}

ThreadCubic ThreadCubic::trimmed(double fraction) const
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction >= 1)
        return *this;
    // The parameter at that share of the length, from the sampled lengths.
    std::array<double, kSamples + 1> along{};
    QPointF last = start;
    for (int i = 1; i <= kSamples; ++i) {
        const QPointF p = pointAt(double(i) / kSamples);
        along[i] = along[i - 1] + QLineF(last, p).length();
        last = p;
    }
    // The target length is turned back into a parameter: find the first sample at or past it, then
    // interpolate inside that step. With 48 chords of length 1 and a target of 12.5, i is 13,
    // within is 0.5 and t is 12.5 / 48. A curve of no length has span 0 and ends at t = 0.
    const double want = fraction * along[kSamples];
    double t = 0;
    for (int i = 1; i <= kSamples; ++i) {
        if (along[i] >= want) {
            const double span = along[i] - along[i - 1];
            const double within = span > 0 ? (want - along[i - 1]) / span : 0;
            t = (i - 1 + within) / kSamples;
            break;
        }
    }
    // The first part of the curve split at t.
    return splitCubic(*this, t).first;
}

ThreadCubic ThreadCubic::sCurve(QPointF a, QPointF b)
{
    // The control heights run a.y, m, m, b.y, so the curve never turns back vertically and its two
    // ends bound its height. pieces() relies on this when it takes y0 and y1 from the ends alone.
    const double m = (a.y() + b.y()) / 2;
    return {a, QPointF(a.x(), m), QPointF(b.x(), m), b};
}

namespace ThreadGeometry {

ThreadPlan pieces(const OnboardingAnchors& anchors, double width)
{
    ThreadPlan out;
    const auto has = [&](OnboardingAnchor a) { return anchors.contains(a); };
    const auto r = [&](OnboardingAnchor a) { return anchors.value(a); };
    const auto stretch = [&](QPointF a, QPointF b) {
        // The heights are sorted, so plan() can compare them with the band whichever way the curve
        // runs; lit stays 0 until plan() sets it.
        out.stretches.append({ThreadCubic::sCurve(a, b), std::min(a.y(), b.y()), std::max(a.y(), b.y()), 0});
    };
    const OnboardingAnchor hero{Kind::heroWindowBottom}, eclipse{Kind::eclipse}, picker{Kind::picker},
        cards{Kind::accountCards}, apex{Kind::horizonApex}, ready{Kind::readyButton};
    const OnboardingAnchor p1 = OnboardingAnchor::pillOf(1), p2 = OnboardingAnchor::pillOf(2),
                           p3 = OnboardingAnchor::pillOf(3), p4 = OnboardingAnchor::pillOf(4);

    if (has(hero) && has(p1))
        stretch({r(hero).center().x(), r(hero).bottom() - 24}, {r(p1).center().x(), r(p1).top() - 4});
    if (has(p1) && has(eclipse)) {
        const QRectF e = r(eclipse);
        // The curve ends 13 % down the eclipse, but at least 60 below the pill's centre so that it
        // still descends. With top 1000, height 400 and the pill's centre at 1020, 1052 loses to
        // 1080.
        const double ey = std::max(e.top() + 0.13 * e.height(), r(p1).center().y() + 60);
        stretch({r(p1).left() + 10, r(p1).center().y()}, {e.center().x(), ey});
        if (has(p2))
            stretch({e.center().x(), e.top() + 0.87 * e.height()}, {r(p2).center().x(), r(p2).top() - 4});
    }
    // The thread breaks off 2 above the picker and resumes 2 below it at the same x, so nothing is
    // drawn across it.
    if (has(p2) && has(picker)) {
        stretch({r(p2).center().x(), r(p2).bottom() + 2}, {r(picker).left() + 36, r(picker).top() - 2});
        if (has(p3))
            stretch({r(picker).left() + 36, r(picker).bottom() + 2}, {r(p3).center().x(), r(p3).top() - 4});
    }
    if (has(p3) && has(cards)) {
        const QRectF c = r(cards);
        stretch({r(p3).center().x(), r(p3).bottom() + 2}, {c.center().x(), c.top() - 10});
        // Three pieces meet around the cards: a vertical trace through them, a horizontal one 36
        // below, and a mark at the middle of that. The next stretch starts at 38, just under the
        // horizontal trace.
        out.traces.append({{c.center().x(), c.top() - 10}, {c.center().x(), c.bottom() + 10}, false, 0});
        out.traces.append({{c.left(), c.bottom() + 36}, {c.right(), c.bottom() + 36}, true, 0});
        out.marks.append({{c.center().x(), c.bottom() + 36}, 0});
        if (has(p4))
            stretch({c.center().x(), c.bottom() + 38}, {r(p4).center().x(), r(p4).top() - 4});
    }
    if (has(ready) && has(apex))
        stretch({width / 2, r(ready).bottom() + 10}, {width / 2, r(apex).top()});
    return out;
}

ThreadPlan plan(const OnboardingAnchors& anchors, double pos, QSizeF size)
{
    const double h = size.height();
    const ThreadPlan all = pieces(anchors, size.width());
    ThreadPlan out;
    // At pos 1 and height 800 the shift is 800, the band runs from 680 to 1720 and the reading
    // line lies at 1296.
    out.shift = pos * h;
    out.bandTop = out.shift - bandMargin;
    out.bandBottom = out.shift + h + bandMargin;
    out.readingLine = out.shift + 0.62 * h;
    const double top = out.bandTop, bottom = out.bandBottom, line = out.readingLine;

    for (ThreadPlan::Stretch s : all.stretches) {
        if (!((s.y1 >= top && s.y0 <= bottom) || (s.y0 <= line && line <= s.y1)))
            continue;
        // The share of height the line has passed is used as the share of length to light: from
        // 1200 to 1400 with the line at 1296 it is 0.48. A stretch less than 1 high uses the plain
        // distance, which avoids dividing by almost nothing.
        const double f = s.y1 - s.y0 < 1 ? line - s.y0 : (line - s.y0) / (s.y1 - s.y0);
        s.lit = std::clamp(f, 0.0, 1.0);
        // The unclamped share is tested, so a stretch wholly dark or wholly lit sets no head.
        if (f > 0 && f < 1)
            out.head = s.curve.trimmed(f).end;   // a later stretch's head replaces an earlier one's
        out.stretches.append(s);
    }
    for (ThreadPlan::Trace t : all.traces) {
        if (!(top <= std::max(t.from.y(), t.to.y()) + traceLead && bottom >= std::min(t.from.y(), t.to.y())))
            continue;
        // A horizontal trace has no height to measure against, so it fills while the line travels
        // traceLead below it: 150 below gives 0.5. The floor of 1 keeps a flat vertical trace from
        // dividing by zero.
        const double d = t.horizontal ? traceLead : std::max(t.to.y() - t.from.y(), 1.0);
        t.lit = std::clamp((line - t.from.y()) / d, 0.0, 1.0);
        out.traces.append(t);
    }
    for (ThreadPlan::Mark m : all.marks) {
        m.glow = std::clamp((line - m.at.y()) / markRise, 0.0, 1.0);
        // Marks that do not glow yet are dropped, so reach() never boxes one. A mark 10 above the
        // line glows at 10 / 40 = 0.25.
        if (m.glow > 0 && top <= m.at.y() && m.at.y() <= bottom)
            out.marks.append(m);
    }
    return out;
}

ThreadHead head(double velocity)
{
    // Only the speed matters, not its direction, and growth stops at 3.2. A velocity of -1.6 gives
    // s = 0.5, so halo 100, flare 195 and core 46. Clamping lets not-a-number through, hence the
    // check after it.
    double s = std::clamp(std::abs(velocity) / 3.2, 0.0, 1.0);
    if (std::isnan(s))
        s = 0;
    return {70 + 60 * s, 110 + 170 * s, 26 + 40 * s, 0.4 + 0.3 * s, 0.5 + 0.4 * s};
}

QList<QRectF> reach(const ThreadPlan& plan, const ThreadHead& head)
{
    constexpr double edge = 2;   // the antialiased edge, and a margin for the curves' flattening
    constexpr int pieces = 16;   // boxes per curve
    const auto widest = [](const QList<ThreadStroke>& strokes) {
        double w = 0;
        for (const ThreadStroke& s : strokes)
            w = std::max(w, s.width);
        return w;
    };
    const QPointF up(0, -plan.shift);
    QList<QRectF> out;
    const auto box = [&](std::initializer_list<QPointF> points, double grow) {
        // Starting from the opposite infinities lets the first point set all four sides.
        double left = qInf(), top = qInf(), right = -qInf(), bottom = -qInf();
        for (const QPointF& p : points) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        out.append(QRectF(QPointF(left, top), QPointF(right, bottom)).translated(up).adjusted(-grow, -grow, grow, grow));
    };
    // A cubic lies inside the hull of its control points, and each piece of it (split by de
    // Casteljau) inside the box of its own.
    const auto curve = [&](const ThreadCubic& c, double width) {
        ThreadCubic rest = c;
        for (int i = 0; i < pieces; ++i) {
            // Cutting 1/16 off, then 1/15 of the rest, and so on gives pieces of equal parameter
            // length; the last cut is at 1 and takes what remains.
            const auto [piece, after] = splitCubic(rest, 1.0 / (pieces - i));
            box({piece.start, piece.control1, piece.control2, piece.end}, width / 2 + edge);
            rest = after;
        }
    };
    const double base = 1.5;
    const double stretchWidth = widest(stretchStrokes()), traceWidth = widest(traceStrokes());
    for (const ThreadPlan::Stretch& s : plan.stretches) {
        // The full curve is boxed at the thin base width even when lit, because the lit part may
        // cover only some of it. That part then gets its own boxes, grown by 16.2 / 2 + 2 = 10.1.
        curve(s.curve, base);
        if (s.lit > 0)
            curve(s.lit >= 1 ? s.curve : s.curve.trimmed(s.lit), stretchWidth);
    }
    for (const ThreadPlan::Trace& t : plan.traces)
        box({t.from, t.to}, (t.lit > 0 ? traceWidth : base) / 2 + edge);
    for (const ThreadPlan::Mark& m : plan.marks)
        box({m.at}, 3.2 + 7 + edge);
    if (plan.head) {
        // The flare widens the box but not its height. At rest the halo is 70 and the flare 110,
        // so the box reaches 112 sideways and 72 up and down.
        const double across = std::max({head.halo, head.flare, head.core, 4.5}) + edge;
        const double down = std::max({head.halo, 4.0, head.core, 4.5}) + edge;
        out.append(QRectF(*plan.head + up - QPointF(across, down), QSizeF(2 * across, 2 * down)));
    }
    return out;
}

const QList<ThreadStroke>& stretchStrokes()
{
    // Built on the first call and kept, so the returned reference stays valid. reach() searches
    // for the widest stroke and follows a changed table by itself.
    static const QList<ThreadStroke> strokes = {{3, 0.07, 16.2}, {3, 0.13, 10.2}, {3, 0.26, 6.2}, {4, 1.0, 2.2}, {6, 0.55, 0.99}};
    return strokes;
}

const QList<ThreadStroke>& traceStrokes()
{
    static const QList<ThreadStroke> strokes = {{3, 0.07, 15.4}, {3, 0.13, 9.4}, {3, 0.26, 5.4}, {4, 1.0, 1.4}, {6, 0.55, 0.63}};
    return strokes;
}

} // namespace ThreadGeometry
} // namespace qm
