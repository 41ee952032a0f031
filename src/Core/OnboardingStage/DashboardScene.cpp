/*
 * Works out, frame by frame, how a perspective camera sees a plate and its thirteen cards, and how
 * far each card's chart has been drawn. The card table feeds the stops' framings, which tourAt
 * blends into the rectangle the camera aims at. Within advance the order matters: the time step
 * comes first, then the tour clock, the accent fade and the camera that use it, and last the
 * cards, whose projected bounds chartPhase needs. The tour clock, camera, accent fade and chart
 * clocks live on in the model between frames; the tables and the static transform helpers depend
 * on none of them.
 */
#include "DashboardScene.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {

double sceneClamp(double v, double lo, double hi)
{
    // A NaN fails both comparisons and would come out of std::min and std::max unchanged, so it
    // becomes the lower bound first.
    if (std::isnan(v))
        return lo;
    return std::min(std::max(v, lo), hi);
}
double sceneLerp(double a, double b, double f) { return a + f * (b - a); }
double sceneSmooth(double v) { return v * v * (3 - 2 * v); }
double sceneFract(double v) { return v - std::floor(v); }

struct CardRow {
    const char* name;
    double x, y, w, h;
};
// A row's index sets its scatter numbers and its start, and is also the index stored in its frame,
// so reordering rows changes the flight. The names are the keys of the stops and chart delays; a
// rename must be made there too.
constexpr CardRow kCardRows[DashboardScene::cardCount] = {
    {"growth", 0, 0.02013, 0.66288, 0.17479},       {"hero", 0.675, 0.02013, 0.325, 0.17479},
    {"reclaimable", 0, 0.19915, 0.325, 0.17479},    {"largest", 0.33712, 0.19915, 0.325, 0.17479},
    {"activity", 0.67424, 0.19915, 0.325, 0.17479}, {"breakdown", 0, 0.37818, 1.0, 0.10593},
    {"hourly", 0, 0.48835, 0.325, 0.10593},         {"insights", 0.33712, 0.48835, 0.66288, 0.10593},
    {"age", 0, 0.59852, 0.24091, 0.17479},          {"projects", 0.25303, 0.59852, 0.40985, 0.17479},
    {"duplicates", 0.675, 0.59852, 0.325, 0.17479}, {"health", 0, 0.77754, 1.0, 0.10593},
    {"filetypes", 0, 0.88771, 1.0, 0.10593},
};

DashboardAccent::Rgb rgbOf(quint32 hex)
{
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0};
}

} // namespace

// --- the accent ------------------------------------------------------------------------------------

double DashboardAccent::hue(quint32 rgb)
{
    const auto [r, g, b] = rgbOf(rgb);
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double d = mx - mn;
    if (d <= 0)
        return 0;
    double h;
    // Negative when blue exceeds green, which the return folds back into range: 0xFF0080 gives
    // about -0.5, so -30 degrees, so 330.
    if (r == mx)
        h = std::fmod((g - b) / d, 6.0);
    else if (g == mx)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    h *= 60;
    return h < 0 ? h + 360 : h;
}

double DashboardAccent::saturationOf(quint32 rgb)
{
    const auto [r, g, b] = rgbOf(rgb);
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    return mx == 0 ? 0 : (mx - mn) / mx;
}

DashboardAccent DashboardAccent::fromAmbience(const QList<quint32>& ambience)
{
    if (ambience.size() < 5)
        return violet();
    DashboardAccent a;
    const quint32 c = ambience[3];
    a.hueShift = hue(c) - violetHue;
    // A colour of saturation 0.6 leaves the artwork's saturation unchanged, 0.3 halves it, and
    // from 0.66 up the factor stays at 1.1.
    a.saturation = std::min(saturationOf(c) / 0.6, 1.1);
    a.o1 = rgbOf(ambience[3]);
    a.o2 = rgbOf(ambience[4]);
    // Five colours give index 4, the same tone as o2; seven or more give index 6.
    a.o3 = rgbOf(ambience[std::min<qsizetype>(ambience.size(), 7) - 1]);
    return a;
}

DashboardAccent DashboardAccent::mixed(const DashboardAccent& to, double f) const
{
    DashboardAccent m;
    // The remainder lies between -360 and 360, and the two tests then pick the short way: from
    // -250 to 100 the difference 350 becomes -10. At f = 1 the result is -260, the same hue as 100
    // but another number, so the end of a fade cannot be recognised by comparing the mixed accent
    // with its target.
    double d = std::fmod(to.hueShift - hueShift, 360.0);
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    m.hueShift = hueShift + f * d;
    m.saturation = sceneLerp(saturation, to.saturation, f);
    for (int k = 0; k < 3; ++k) {
        m.o1[k] = sceneLerp(o1[k], to.o1[k], f);
        m.o2[k] = sceneLerp(o2[k], to.o2[k], f);
        m.o3[k] = sceneLerp(o3[k], to.o3[k], f);
    }
    return m;
}

// --- the tables ------------------------------------------------------------------------------------

const std::array<DashboardCardSpec, DashboardScene::cardCount>& DashboardScene::cards()
{
    static const std::array<DashboardCardSpec, cardCount> table = [] {
        std::array<DashboardCardSpec, cardCount> t;
        for (int i = 0; i < cardCount; ++i) {
            const CardRow& row = kCardRows[i];
            DashboardCardSpec& c = t[size_t(i)];
            c.name = QString::fromLatin1(row.name);
            c.x = row.x;
            c.y = row.y;
            c.w = row.w;
            c.h = row.h;
            // The fraction of a large multiple of a sine looks irregular but depends only on the
            // index, so each card gets the same scatter in every frame.
            c.r1 = sceneFract(std::sin(12.9898 * (i + 1)) * 43758.5453);
            c.r2 = sceneFract(std::sin(78.233 * (i + 1)) * 12345.6789);
            // The last card starts at 12 * 0.04 = 0.48 and a flight takes 0.52 of the arrival, so
            // it lands exactly at arrival 1. With more cards or a longer step the last ones would
            // not reach their places.
            c.start = i * 0.04;
            c.cx = row.x + row.w / 2 - 0.5;
            c.cy = row.y + row.h / 2 - 0.5;
        }
        return t;
    }();
    return table;
}

const std::array<QStringList, DashboardScene::stopCount>& DashboardScene::stops()
{
    // The first and last stops are both the overview, so the tour clock can wrap round without a
    // visible cut.
    static const std::array<QStringList, stopCount> table = {
        QStringList{},
        QStringList{QStringLiteral("growth")},
        QStringList{QStringLiteral("hero")},
        QStringList{QStringLiteral("reclaimable"), QStringLiteral("largest"), QStringLiteral("activity")},
        QStringList{QStringLiteral("breakdown"), QStringLiteral("hourly"), QStringLiteral("insights")},
        QStringList{QStringLiteral("age"), QStringLiteral("projects"), QStringLiteral("duplicates")},
        QStringList{},
    };
    return table;
}

const std::array<DashboardFraming, DashboardScene::stopCount>& DashboardScene::rects()
{
    static const std::array<DashboardFraming, stopCount> table = [] {
        std::array<DashboardFraming, stopCount> t;
        for (int s = 0; s < stopCount; ++s) {
            const QStringList& names = stops()[size_t(s)];
            if (names.isEmpty()) {
                // The overview frames the rig's full width but only its top 34 %.
                t[size_t(s)] = {0, 0, 1, 0.34};
                continue;
            }
            // Inverted extremes let the first matching card set all four edges. A stop with names
            // needs at least one that is in the card table, or these extremes would become its
            // framing. With growth alone, x runs from -0.015 to 0.67788 and y from 0.01213 to
            // 0.20292.
            double x0 = std::numeric_limits<double>::max(), y0 = x0;
            double x1 = std::numeric_limits<double>::lowest(), y1 = x1;
            for (const DashboardCardSpec& c : cards()) {
                if (!names.contains(c.name))
                    continue;
                x0 = std::min(x0, c.x);
                y0 = std::min(y0, c.y);
                x1 = std::max(x1, c.x + c.w);
                y1 = std::max(y1, c.y + c.h);
            }
            t[size_t(s)] = {x0 - 0.015, y0 - 0.008, x1 + 0.015, y1 + 0.008};
        }
        return t;
    }();
    return table;
}

std::optional<double> DashboardScene::chartDelay(const QString& card)
{
    static const QHash<QString, double> delays = {
        {QStringLiteral("activity"), 0},  {QStringLiteral("hourly"), 0.1}, {QStringLiteral("growth"), 0.2},
        {QStringLiteral("breakdown"), 0.3}, {QStringLiteral("age"), 0.4},  {QStringLiteral("hero"), 0.5},
        {QStringLiteral("largest"), 0.6},
    };
    const auto it = delays.constFind(card);
    // A delay of 0 is a real entry (activity), so a card without a chart needs the empty optional
    // instead of a zero.
    if (it == delays.constEnd())
        return std::nullopt;
    return *it;
}

// --- transforms ------------------------------------------------------------------------------------

QMatrix4x4 OnboardingDashboardSceneModel::world(QSizeF size, double unit, const Camera& camera)
{
    const double W = size.width(), H = size.height();
    QMatrix4x4 perspective;
    // Makes w = 1 - z / (1500 * unit), so points nearer the eye grow: a card lifted by 46 units
    // gets w = 0.969 and appears about 3 % larger.
    perspective(3, 2) = float(-1.0 / (1500.0 * unit));
    // Applied from the last line up: scale, place, tilt about the view's centre, look from 1500 units
    // at the point 42 % down the view.
    QMatrix4x4 m;
    m.translate(float(W / 2), float(0.42 * H));
    m *= perspective;
    m.translate(float(-W / 2), float(-0.42 * H));
    m.translate(float(W / 2), float(H / 2));
    m.rotate(float(camera.tiltX), 1, 0, 0);
    m.rotate(float(camera.tiltY), 0, 1, 0);
    m.translate(float(-W / 2), float(-H / 2));
    m.translate(float(camera.x), float(camera.y));
    // Depth stays unscaled, so a card's lift does not change with the camera's zoom.
    m.scale(float(camera.s), float(camera.s), 1);
    return m;
}

// QTransform multiplies a row vector from the left, hence the transposed order of the arguments.
// The z column can go because plate and cards are flat at their own z = 0.
QTransform OnboardingDashboardSceneModel::projectionOf(const QMatrix4x4& m)
{
    // x' = (m00 x + m01 y + m03) / w, y' = (m10 x + m11 y + m13) / w, w = m30 x + m31 y + m33.
    return QTransform(m(0, 0), m(1, 0), m(3, 0), m(0, 1), m(1, 1), m(3, 1), m(0, 3), m(1, 3), m(3, 3));
}

OnboardingDashboardSceneModel::TourPlace OnboardingDashboardSceneModel::tourAt(double tourClock)
{
    constexpr int n = DashboardScene::stopCount;
    // A leg takes 3.2 s and the six legs repeat after 19.2 s.
    const double p = std::fmod(tourClock / 3.2, double(n - 1));
    TourPlace place;
    place.leg = std::clamp(int(std::floor(p)), 0, n - 2);
    // The camera rests for the first and last 16 % of a leg and moves in between. At 4.8 s, p is
    // 1.5, the leg is 1 and local is 0.34 / 0.68 = 0.5, half-way from growth to hero.
    const double local = sceneClamp((p - place.leg - 0.16) / 0.68, 0, 1);
    place.e = sceneSmooth(local);
    const DashboardFraming& a = DashboardScene::rects()[size_t(place.leg)];
    const DashboardFraming& b = DashboardScene::rects()[size_t(place.leg + 1)];
    place.framing = {sceneLerp(a.x0, b.x0, place.e), sceneLerp(a.y0, b.y0, place.e), sceneLerp(a.x1, b.x1, place.e),
                     sceneLerp(a.y1, b.y1, place.e)};
    return place;
}

// --- one frame -------------------------------------------------------------------------------------

DashboardChartPhase OnboardingDashboardSceneModel::chartPhase(const QString& card, double t, double assemble, double minY,
                                                              double maxY, double viewHeight, double lift)
{
    const std::optional<double> delay = DashboardScene::chartDelay(card);
    if (!delay)
        return {};
    ChartClock clock = m_clocks.value(card);
    // The start is set once, when the card is nearly in place and reaches into the middle 80 % of
    // the view's height. It lies `delay` seconds ahead, and until then the clamp below keeps
    // `drawn` at 0.
    if (!clock.start && assemble > 0.8 && minY < 0.9 * viewHeight && maxY > 0.1 * viewHeight)
        clock.start = t + *delay;
    DashboardChartPhase phase;
    phase.drawn = clock.start ? sceneClamp((t - *clock.start) / 1.7, 0, 1) : 0;
    phase.live = sceneSmooth(sceneClamp(4 * phase.drawn - 3, 0, 1));
    // Focus is gained above 0.6 and lost below 0.2, so a lift wavering around one threshold cannot
    // trigger replay after replay.
    if (lift > 0.6 && !clock.focused) {
        // A chart that has not started, or did so within the last 2.2 s, is not replayed. The
        // focus is still taken, so its next chance comes only after the tour has left the card and
        // returned.
        if (clock.start && t - *clock.start > 2.2)
            clock.replayAt = t;
        clock.focused = true;
    } else {
        clock.focused = clock.focused && lift >= 0.2;
    }
    phase.replay = clock.replayAt ? sceneClamp((t - *clock.replayAt) / 1.1, 0, 1) : 1;
    phase.replayAt = clock.replayAt;
    phase.look = lift;
    phase.time = t;
    // `clock` is a copy, so without this the start and focus would be lost after each frame.
    m_clocks.insert(card, clock);
    return phase;
}

DashboardSceneFrame OnboardingDashboardSceneModel::advance(double arrival, double time, QSizeF size, bool reduceMotion,
                                                           const DashboardAccent& accent)
{
    const double W = size.width(), H = size.height();

    // The step of the scene clock, at most 0.05 s: a paused timeline resumes without a jump.
    double dt = 0;
    if (m_lastTime) {
        const double d = time - *m_lastTime;
        dt = d >= 0 ? std::min(d, 0.05) : 0;
    }
    m_lastTime = time;

    // The tour runs while the page is nearly in place, holds half-way and restarts once it is left.
    if (!(arrival >= 0)) {
        // NaN fails the negated comparison and lands here with the negative values, so the code
        // below can rely on an arrival from 0 to 1.
        arrival = 0;
        m_tourClock = 0;
    } else if (arrival >= 1) {
        arrival = 1;
        m_tourClock += dt;
    } else if (arrival > 0.9) {
        m_tourClock += dt;
    } else if (arrival < 0.5) {
        m_tourClock = 0;
    }

    // The accent fades over 0.55 s from the colour on screen.
    if (!m_accentTo) {
        m_accentFrom = m_accentTo = accent;
        m_accentElapsed = accentFade;   // the first colours are there at once
    } else if (!(accent == *m_accentTo)) {
        // Starting from the colour now shown, not from the old target, keeps a change in mid-fade
        // free of a jump.
        m_accentFrom = m_accentNow;
        m_accentTo = accent;
        m_accentElapsed = 0;
    }
    if (m_accentFrom) {
        m_accentElapsed += dt;
        const double t = sceneClamp(m_accentElapsed / accentFade, 0, 1);
        m_accentNow = m_accentFrom->mixed(*m_accentTo, sceneSmooth(t));
    }

    // Where the camera looks.
    const TourPlace place = tourAt(m_tourClock);
    const DashboardFraming& R = place.framing;
    const double rigH = W * DashboardScene::rigAspect;
    // The tighter of the width and height fits wins, less 8 % for a border. For the overview in a
    // 1280 x 800 view the width allows 1 and the height 800 / 1244.9 = 0.643, so the scale is
    // 0.591.
    const double sT = 0.92 * std::min(1 / (R.x1 - R.x0), H / (rigH * (R.y1 - R.y0)));
    const double kx = (R.x0 + R.x1) / 2, ky = (R.y0 + R.y1) / 2;
    const double xT = W / 2 - sT * W * kx;
    const double yT = H / 2 - sT * rigH * ky;
    // The exponential makes the easing independent of the frame rate: about 8 % of the remaining
    // way at 60 frames a second, and none when dt is 0.
    const double k = 1 - std::exp(-5.2 * dt);
    // The first frame puts the camera on its target instead of easing from the origin; the tilt is
    // left to ease in from 0.
    if (!m_cameraReady) {
        m_camera.x = xT;
        m_camera.y = yT;
        m_camera.s = sT;
        m_cameraReady = true;
    }
    m_camera.x += (xT - m_camera.x) * k;
    m_camera.y += (yT - m_camera.y) * k;
    m_camera.s += (sT - m_camera.s) * k;
    double tiltXT = 0, tiltYT = 0;
    if (!reduceMotion) {
        // The extra tilt fades with the cube of the remaining arrival. For the overview the
        // targets go from 26.15 and -34 degrees at arrival 0 to 6.15 and -8 at arrival 1.
        const double q = std::pow(1 - std::min(arrival, 1.0), 3);
        tiltXT = 4.5 - 5 * (ky - 0.5) + 20 * q;
        tiltYT = -8 - 9 * (kx - 0.5) - 26 * q;
    }
    m_camera.tiltX += (tiltXT - m_camera.tiltX) * k;
    m_camera.tiltY += (tiltYT - m_camera.tiltY) * k;

    const double unit = W / 640;
    // The sway goes on a copy; added to m_camera it would feed into the next frame's easing.
    Camera shown = m_camera;
    if (!reduceMotion) {
        shown.y += 3 * std::sin(0.6 * time);
        shown.tiltY += 0.5 * std::sin(0.4 * time);
    }
    const QMatrix4x4 worldM = world(size, unit, shown);

    DashboardSceneFrame frame;
    frame.size = size;
    frame.rigSize = QSizeF(W, rigH);
    frame.unit = unit;
    frame.plate = projectionOf(worldM);
    frame.cards.reserve(DashboardScene::cardCount);

    const auto& stops = DashboardScene::stops();
    const QStringList& stopA = stops[size_t(place.leg)];
    const QStringList& stopB = stops[size_t(place.leg + 1)];
    const double focusMix = sceneLerp(stopA.isEmpty() ? 0 : 1, stopB.isEmpty() ? 0 : 1, place.e);

    for (int i = 0; i < DashboardScene::cardCount; ++i) {
        const DashboardCardSpec& c = DashboardScene::cards()[size_t(i)];
        // An overview stop counts every card as in focus, and focusMix separately takes the lift
        // away there. Half-way from the overview to growth, growth has lift 0.5 and no dimming,
        // while hero has lift 0.25 and dim 0.5 * 0.5 * 0.66 = 0.165.
        const auto inStop = [&](const QStringList& stop) { return stop.isEmpty() || stop.contains(c.name) ? 1.0 : 0.0; };
        const double cardFocus = sceneLerp(inStop(stopA), inStop(stopB), place.e);
        const double lift = focusMix * cardFocus;
        // Fast at first, then slowing: half-way through its flight a card is already 87.5 % in
        // place. `b` is the share still missing and scales all the scatter below, so a landed card
        // sits exactly on the rig.
        const double a = reduceMotion ? 1 : 1 - std::pow(1 - sceneClamp((arrival - c.start) / 0.52, 0, 1), 3);
        const double b = 1 - a;
        const double cw = W * c.w, ch = rigH * c.h;

        const double offX = b * W * (1.5 * c.cx + 0.5 * (c.r1 - 0.5));
        const double offY = b * rigH * (1.1 * c.cy + 0.4 * (c.r2 - 0.5));
        // A card starts 520 to 1160 units in front of the plate, short of the 1500 units to the
        // eye.
        const double z = unit * (b * (640 * c.r1 + 520) + 46 * lift);
        const double rotX = b * (26 * (c.r2 - 0.5) - 60 * c.cy);
        const double rotY = b * (70 * c.cx + 30 * (c.r1 - 0.5));
        const double rotZ = b * 34 * (c.r2 - 0.5);
        const double scale = 1 + 0.012 * lift;

        // Applied from the last line up: about the card's centre scale and turn, scatter, place on
        // the rig, then the camera.
        QMatrix4x4 m = worldM;
        m.translate(float(W * c.x), float(rigH * c.y));
        m.translate(float(cw / 2), float(ch / 2));
        m.translate(float(offX), float(offY), float(z));
        m.rotate(float(rotX), 1, 0, 0);
        m.rotate(float(rotY), 0, 1, 0);
        m.rotate(float(rotZ), 0, 0, 1);
        m.scale(float(scale), float(scale), 1);
        m.translate(float(-cw / 2), float(-ch / 2));

        DashboardCardFrame card;
        card.index = i;
        card.size = QSizeF(cw, ch);
        card.radius = W * 0.01818181818181818;
        // Full opacity comes at a = 0.625, well before the card lands.
        card.opacity = sceneClamp(1.6 * a, 0, 1);
        card.glow = lift;
        card.dim = (1 - cardFocus) * focusMix * 0.66;
        card.scale = scale;
        card.projection = projectionOf(m);
        card.depth = z;

        const QTransform& p = card.projection;
        double minX = std::numeric_limits<double>::max(), minY = minX;
        double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
        // Perspective can make any corner the outermost one, so all four are projected to find the
        // bounds.
        for (const QPointF corner : {QPointF(0, 0), QPointF(cw, 0), QPointF(cw, ch), QPointF(0, ch)}) {
            double w = p.m13() * corner.x() + p.m23() * corner.y() + p.m33();
            if (std::abs(w) < 1e-6)
                w = 1e-6;
            const double X = (p.m11() * corner.x() + p.m21() * corner.y() + p.m31()) / w;
            const double Y = (p.m12() * corner.x() + p.m22() * corner.y() + p.m32()) / w;
            minX = std::min(minX, X);
            maxX = std::max(maxX, X);
            minY = std::min(minY, Y);
            maxY = std::max(maxY, Y);
        }
        const double margin = 100 * unit;
        card.visible = maxX > -margin && minX < W + margin && maxY > -margin && minY < H + margin;
        // Runs for cards out of view too, so that their focus state keeps following the tour.
        card.phase = chartPhase(c.name, time, a, minY, maxY, H, lift);
        frame.cards.push_back(card);
    }
    frame.accent = m_accentNow;
    return frame;
}

} // namespace qm
