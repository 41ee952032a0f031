#pragma once

// The staged dashboard of the first run's accent page, as numbers: thirteen cards of a pretend
// storage dashboard fly in from scattered, tilted places onto a dark plate seen in perspective, a slow
// camera then tours them (the overview, one card or one row at a time) and the small charts on the
// cards draw themselves in. `OnboardingDashboardSceneModel::advance` turns one frame's inputs (how far
// the page has arrived, the scene clock, the view size, reduced motion, the accent) into one
// `DashboardSceneFrame`: the plate's projection and, per card, its projection, opacity, focus, dimming,
// depth and chart clock. It draws nothing (DashboardScenePainter draws a frame).
//
// Transforms are built with QMatrix4x4 (column vectors: the point is multiplied on the right, so a
// chain reads from the last step applied to the first) and handed to the painter as the QTransform of
// the x, y and w rows; a corner whose w comes within 1e-6 of zero is divided by 1e-6.
//
// Main thread, one model per scene view; the tables are built once. Nothing fails: a clock that runs
// backwards or is not a number steps by 0, an arrival that is not a number counts as 0, and an accent
// ramp of fewer than five colours gives the violet the artwork is drawn in.

#include <QHash>
#include <QList>
#include <QMatrix4x4>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <array>
#include <optional>
#include <vector>

namespace qm {

// The colours the scene paints with: the hue turn and saturation that take the violet artwork to the
// accent, and three tones of the accent's ambience ramp (red, green, blue in 0...1).
struct DashboardAccent {
    using Rgb = std::array<double, 3>;
    static constexpr double violetHue = 254.11764705882354;

    double hueShift = 0;
    double saturation = 1;
    Rgb o1{0.565, 0.396, 0.914};
    Rgb o2{0.706, 0.467, 0.925};
    Rgb o3{0.925, 0.608, 0.945};

    static DashboardAccent violet() { return {}; }
    // From an ambience ramp (0xRRGGBB, darkest first): tones 3, 4 and the last of the first seven.
    // Fewer than five colours: violet.
    static DashboardAccent fromAmbience(const QList<quint32>& ambience);
    // A fraction of the way to `to`; the hue the short way round.
    DashboardAccent mixed(const DashboardAccent& to, double f) const;
    // HSV hue in degrees and HSV saturation of a 0xRRGGBB colour.
    static double hue(quint32 rgb);
    static double saturationOf(quint32 rgb);

    bool operator==(const DashboardAccent&) const = default;
};

// One card of the pretend dashboard: its place on the rig in fractions (x, w of the rig's width, y, h
// of its height), two fixed scatter numbers, the arrival at which it starts to fly in and its centre
// relative to the rig's.
struct DashboardCardSpec {
    QString name;
    double x = 0, y = 0, w = 0, h = 0;
    double r1 = 0, r2 = 0;
    double start = 0;
    double cx = 0, cy = 0;
};

// A framing rectangle of the camera tour, in rig fractions.
struct DashboardFraming {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

namespace DashboardScene {
constexpr double rigAspect = 1888.0 / 660.0;   // the rig's height per unit of width
constexpr int cardCount = 13;
constexpr int stopCount = 7;
const std::array<DashboardCardSpec, cardCount>& cards();
// The tour's stops (card names; empty = the overview) and each stop's framing.
const std::array<QStringList, stopCount>& stops();
const std::array<DashboardFraming, stopCount>& rects();
// The seconds a chart card waits after it qualifies; none for a card without a chart.
std::optional<double> chartDelay(const QString& card);
} // namespace DashboardScene

// A card's chart clock for one frame.
struct DashboardChartPhase {
    double drawn = 0;   // 0 until the clock starts, then to 1 over 1.7 s
    double live = 0;    // the last quarter of the drawing, eased
    double look = 0;    // how strongly the tour looks at the card
    double replay = 1;  // a replay's progress; 1 when none runs
    std::optional<double> replayAt;
    double time = 0;
};

struct DashboardCardFrame {
    int index = 0;   // into DashboardScene::cards()
    QSizeF size;
    double radius = 0;
    double opacity = 0;
    double glow = 0;
    double dim = 0;
    double scale = 1;
    QTransform projection;   // card-local points (origin top-left) to the view
    double depth = 0;
    DashboardChartPhase phase;
    bool visible = false;
    const DashboardCardSpec& spec() const { return DashboardScene::cards()[size_t(index)]; }
};

struct DashboardSceneFrame {
    QSizeF size;
    QSizeF rigSize;
    double unit = 1;
    QTransform plate;
    std::vector<DashboardCardFrame> cards;   // all thirteen, in table order
    DashboardAccent accent;
};

class OnboardingDashboardSceneModel {
public:
    struct Camera {
        double x = 0, y = 0, s = 1, tiltX = 0, tiltY = 0;
    };
    // Where the tour stands at `tourClock` seconds: the leg, the eased share of its move and the
    // framing between the leg's two stops.
    struct TourPlace {
        int leg = 0;
        double e = 0;
        DashboardFraming framing;
    };

    DashboardSceneFrame advance(double arrival, double time, QSizeF size, bool reduceMotion, const DashboardAccent& accent);

    static TourPlace tourAt(double tourClock);
    // The rig-to-view transform of a camera, and the x, y, w rows of a transform as a QTransform.
    static QMatrix4x4 world(QSizeF size, double unit, const Camera& camera);
    static QTransform projectionOf(const QMatrix4x4& m);

    double tourClock() const { return m_tourClock; }
    const Camera& camera() const { return m_camera; }
    const DashboardAccent& accentNow() const { return m_accentNow; }
    // The accent the scene is fading to (none before the first frame).
    const std::optional<DashboardAccent>& accentTarget() const { return m_accentTo; }
    // The colours have reached `accent` (the last frame's) and no fade is under way.
    bool accentSettledOn(const DashboardAccent& accent) const
    {
        return m_accentTo && *m_accentTo == accent && m_accentElapsed >= accentFade;
    }
    static constexpr double accentFade = 0.55;   // seconds

private:
    struct ChartClock {
        std::optional<double> start;
        bool focused = false;
        std::optional<double> replayAt;
    };
    DashboardChartPhase chartPhase(const QString& card, double time, double assemble, double minY, double maxY,
                                   double viewHeight, double lift);

    std::optional<double> m_lastTime;
    double m_tourClock = 0;
    Camera m_camera;
    bool m_cameraReady = false;
    QHash<QString, ChartClock> m_clocks;
    std::optional<DashboardAccent> m_accentFrom;
    std::optional<DashboardAccent> m_accentTo;
    double m_accentElapsed = 0;
    DashboardAccent m_accentNow;
};

} // namespace qm
