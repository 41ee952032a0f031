// The Theme singleton as views read it, the gallery pages rendered offscreen, and the accessibility
// flags changing what is drawn without a restart.

#include "Core/Appearance/ContrastPreference.h"
#include "Core/Settings/AppSettings.h"
#include "Platform/DesktopAccessibility.h"
#include "Theme/KindStyle.h"
#include "Theme/Theme.h"
#include "ViewRegistry.h"
#include "ViewRenderer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <cmath>
#include <memory>

Q_IMPORT_QML_PLUGIN(QuillmoorPlugin)

using namespace qm;

namespace {

// Sets an accessibility override and lets the desktop layer pass it on, as a portal change would.
void setOverride(const char* name, const char* value)
{
    if (value)
        qputenv(name, value);
    else
        qunsetenv(name);
    DesktopAccessibility::shared().refresh();
}

struct Overrides {
    ~Overrides()
    {
        setOverride("QUILLMOOR_INCREASE_CONTRAST", nullptr);
        setOverride("QUILLMOOR_REDUCE_MOTION", nullptr);
    }
};

std::unique_ptr<QObject> make(QQmlEngine& engine, const QByteArray& qml)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Inline.qml")));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
}

// `qml` (a PrimaryButton) made in `engine` and shown in `window`, sized `size`.
std::unique_ptr<QObject> showButton(QQmlEngine& engine, QQuickWindow& window, QSize size, const QByteArray& qml)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    window.resize(size);
    auto button = make(engine, "import Quillmoor\n" + qml);
    if (auto* item = qobject_cast<QQuickItem*>(button.get()))
        item->setParentItem(window.contentItem());
    window.show();
    return button;
}

} // namespace

TEST(Theme, TokensFollowTheSettingsAndSignalOnlyRealChanges)
{
    Theme& theme = Theme::shared();
    AppSettings& settings = AppSettings::shared();
    settings.setAccent(AccentChoice::blue);
    settings.setColorIntensity(50);
    EXPECT_EQ(theme.accent(), QColor(0x4C, 0x8C, 0xEA));
    EXPECT_EQ(theme.accentName(), QStringLiteral("blue"));
    EXPECT_FALSE(theme.accentHasGradient());

    QSignalSpy accent(&theme, &Theme::accentChanged);
    QSignalSpy contrast(&theme, &Theme::contrastChanged);
    settings.setAccent(AccentChoice::aurora);
    EXPECT_EQ(accent.count(), 1);
    EXPECT_TRUE(theme.accentHasGradient());
    EXPECT_EQ(theme.accentFill().size(), 7);
    settings.setColorIntensity(52); // the same step: nothing changes
    EXPECT_EQ(accent.count(), 1);
    settings.setColorIntensity(100);
    EXPECT_EQ(accent.count(), 2);
    EXPECT_EQ(theme.colorStep(), 20);
    EXPECT_EQ(contrast.count(), 0);
    EXPECT_FALSE(theme.glass());
    settings.setLiquidGlassEnabled(true);
    EXPECT_FALSE(theme.glass()); // no system glass here
    settings.setLiquidGlassEnabled(false);
    settings.setColorIntensity(50);
    settings.setAccent(AccentChoice::purple);
}

// The dashboard's cards colour a file by the kind name their model hands over; they must agree with
// the rows, which colour by the kind itself.
TEST(Theme, KindTintIsTheKindsOwnColourAndOthersForANameThatIsNoKind)
{
    struct Case {
        const char* name;
        FileKind kind;
    };
    const Case cases[] = {{"audio", FileKind::audio},  {"folder", FileKind::folder}, {"code", FileKind::code},
                          {"other", FileKind::other},  {"Audio", FileKind::other},   {"", FileKind::other},
                          {"audio ", FileKind::other}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Theme::shared().kindTint(QString::fromUtf8(c.name)), QColor::fromRgb(KindStyle::hex(c.kind)));
    }
}

TEST(Theme, IncreasedContrastChangesEdgesWithoutARestart)
{
    Overrides restore;
    Theme& theme = Theme::shared();
    setOverride("QUILLMOOR_INCREASE_CONTRAST", "0");
    EXPECT_NEAR(theme.firmEdgeDefault().alphaF(), 0.11, 1e-3);
    QSignalSpy contrast(&theme, &Theme::contrastChanged);
    setOverride("QUILLMOOR_INCREASE_CONTRAST", "1");
    EXPECT_TRUE(ContrastPreference::shared().increased());
    EXPECT_EQ(contrast.count(), 1);
    EXPECT_NEAR(theme.firmEdgeDefault().alphaF(), 0.1925, 1e-3);
    EXPECT_EQ(theme.firmEdgeDefault().red(), 255);
    EXPECT_NEAR(theme.rowSelected().alphaF(), 0.2025, 1e-3);
    setOverride("QUILLMOOR_INCREASE_CONTRAST", "1"); // the same value again: silent
    EXPECT_EQ(contrast.count(), 1);

    // A surface that is already on screen takes the new edge.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    auto surface = make(engine, "import Quillmoor\nControlSurface { width: 80; height: 24 }");
    ASSERT_TRUE(surface);
    EXPECT_NEAR(surface->property("borderColor").value<QColor>().alphaF(), 0.1925, 1e-3);
    setOverride("QUILLMOOR_INCREASE_CONTRAST", "0");
    EXPECT_NEAR(surface->property("borderColor").value<QColor>().alphaF(), 0.11, 1e-3);
}

TEST(Theme, ReducedMotionStopsAnimationsWithoutARestart)
{
    Overrides restore;
    setOverride("QUILLMOOR_REDUCE_MOTION", "0");
    AppSettings::shared().setAnimationsEnabled(true);
    ASSERT_TRUE(Theme::shared().animate());

    QQmlEngine engine;
    QQuickWindow window;
    auto button = showButton(engine, window, {200, 80}, "PrimaryButton { text: \"Go\" }");
    ASSERT_TRUE(button);
    auto* item = qobject_cast<QQuickItem*>(button.get());

    // With motion on, the press shrinks the button through an animation: not yet at its end.
    item->setProperty("previewPressed", true);
    EXPECT_DOUBLE_EQ(item->scale(), 1.0);
    item->setProperty("previewPressed", false);

    setOverride("QUILLMOOR_REDUCE_MOTION", "1");
    EXPECT_FALSE(Theme::shared().animate());
    item->setProperty("previewPressed", true);
    EXPECT_DOUBLE_EQ(item->scale(), 0.985);
    setOverride("QUILLMOOR_REDUCE_MOTION", "0");

    // The animation switch in the settings does the same.
    AppSettings::shared().setAnimationsEnabled(false);
    EXPECT_FALSE(Theme::shared().animate());
    item->setProperty("previewPressed", false);
    EXPECT_DOUBLE_EQ(item->scale(), 1.0);
    AppSettings::shared().setAnimationsEnabled(true);
}

namespace {
// The contrast of two colours as accessibility guidelines reckon it: 1 for the same, 21 for black on white.
double contrast(QColor a, QColor b)
{
    auto luminance = [](QColor c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

// A button reached by Tab shows a ring a person finds at a glance: in every accent, at the colour
// dial's ends and with increased contrast, the ring's pixels stand out from the window's ground by 3:1
// at least (the faint halo that rings took before stood out by about 1.3:1).
TEST(Theme, TheKeyboardsFocusRingStandsOutFromTheGround)
{
    Overrides restore;
    AppSettings& settings = AppSettings::shared();
    QQmlEngine engine;
    QQuickWindow window;
    auto button = showButton(engine, window, {200, 100}, "PrimaryButton { x: 40; y: 30; width: 120; text: \"Go\" }");
    ASSERT_TRUE(button);
    auto* item = qobject_cast<QQuickItem*>(button.get());
    item->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(item->property("visualFocus").toBool());
    for (const char* contrastSetting : {"0", "1"}) {
        setOverride("QUILLMOOR_INCREASE_CONTRAST", contrastSetting);
        for (int dial : {0, 50, 100}) {
            settings.setColorIntensity(dial);
            for (int a = int(AccentChoice::red); a <= int(AccentChoice::lagoon); ++a) {
                settings.setAccent(AccentChoice(a));
                SCOPED_TRACE(QStringLiteral("accent %1, dial %2, increased contrast %3")
                                 .arg(a).arg(dial).arg(QLatin1String(contrastSetting)).toStdString());
                window.setColor(Theme::shared().base());
                const QImage picture = window.grabWindow();
                const qreal dpr = picture.devicePixelRatio();
                // The ring lies 1 to 3 points outside the button's edge; the ground is far from both.
                const QColor ring = picture.pixelColor(QPointF((item->x() - 2) * dpr, (item->y() + item->height() / 2) * dpr).toPoint());
                const QColor ground = picture.pixelColor(QPointF(5 * dpr, 5 * dpr).toPoint());
                EXPECT_GE(contrast(ring, ground), 3.0) << ring.name().toStdString() << " on " << ground.name().toStdString();
            }
        }
    }
    settings.setColorIntensity(50);
    settings.setAccent(AccentChoice::purple);
}

// Every registered view renders in both schemes. The views are shared among six parts, each its own
// suite, so that CTest runs them side by side: the whole set takes minutes in one process.
namespace {
constexpr qsizetype kGalleryPartCount = 6;
class GalleryPart : public testing::TestWithParam<qsizetype> {};
} // namespace

TEST_P(GalleryPart, EveryRegisteredViewRendersInBothSchemes)
{
    ASSERT_TRUE(qm::viewshot::find(QStringLiteral("gallery")));
    const auto& all = qm::viewshot::views();
    ASSERT_GT(all.size(), GetParam());
    for (qsizetype index = GetParam(); index < all.size(); index += kGalleryPartCount) {
        const auto& view = all[index];
        for (const char* scheme : {"dark", "light"}) {
            SCOPED_TRACE(view.name.toStdString() + " " + scheme);
            qm::viewshot::RenderOptions options;
            options.scheme = QString::fromLatin1(scheme);
            QString error;
            const QImage picture = qm::viewshot::render(view, options, &error);
            ASSERT_FALSE(picture.isNull()) << error.toStdString();
            EXPECT_EQ(picture.size() / picture.devicePixelRatio(), view.size);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Views0, GalleryPart, testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Views1, GalleryPart, testing::Values(1));
INSTANTIATE_TEST_SUITE_P(Views2, GalleryPart, testing::Values(2));
INSTANTIATE_TEST_SUITE_P(Views3, GalleryPart, testing::Values(3));
INSTANTIATE_TEST_SUITE_P(Views4, GalleryPart, testing::Values(4));
INSTANTIATE_TEST_SUITE_P(Views5, GalleryPart, testing::Values(5));

TEST(Gallery, IncreasedContrastIsVisibleInThePicture)
{
    Overrides restore;
    const auto* view = qm::viewshot::find(QStringLiteral("theme.surfaces"));
    ASSERT_TRUE(view);
    QString error;
    setOverride("QUILLMOOR_INCREASE_CONTRAST", "0");
    const QImage normal = qm::viewshot::render(*view, {}, &error);
    setOverride("QUILLMOOR_INCREASE_CONTRAST", "1");
    const QImage firm = qm::viewshot::render(*view, {}, &error);
    ASSERT_FALSE(normal.isNull());
    ASSERT_FALSE(firm.isNull());
    EXPECT_NE(normal, firm);
    // The card's left edge (x 20, mid-height of the card) is brighter with firm edges.
    const QPoint edge(20, 75);
    EXPECT_GT(qGray(firm.pixel(edge)), qGray(normal.pixel(edge)));
}

TEST(Gallery, UnknownOptionsAreRefused)
{
    const auto* view = qm::viewshot::find(QStringLiteral("theme.buttons"));
    ASSERT_TRUE(view);
    QString error;
    qm::viewshot::RenderOptions options;
    options.accent = QStringLiteral("chartreuse");
    EXPECT_TRUE(qm::viewshot::render(*view, options, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    options = {};
    options.scheme = QStringLiteral("sepia");
    EXPECT_TRUE(qm::viewshot::render(*view, options, &error).isNull());
}

#include "Theme/GlassPreview.h"

TEST(GlassPreview, HighlightsSnapForSmallMovesAndGlideForLargeOnes)
{
    QQuickWindow window;
    window.resize(1200, 900);
    GlassPreview glass(window.contentItem());
    glass.setSize(QSizeF(204, 144));
    glass.setPosition(QPointF(100, 600));
    const GlassIncidence start = GlassIncidence::forFrame(QRectF(102, 602, 200, 140));
    ASSERT_TRUE(qmtest::waitUntil([&] { return glass.shownIncidence() == start; }));

    glass.setPosition(QPointF(110, 600)); // a small move: at once
    EXPECT_EQ(glass.shownIncidence(), GlassIncidence::forFrame(QRectF(112, 602, 200, 140)));

    const GlassIncidence far = GlassIncidence::forFrame(QRectF(902, 102, 200, 140));
    glass.setPosition(QPointF(900, 100)); // a large move glides
    EXPECT_NE(glass.shownIncidence(), far);
    EXPECT_TRUE(qmtest::waitUntil([&] { return glass.shownIncidence() == far; }));

    glass.setAnimate(false); // motion off: even a large move snaps
    glass.setPosition(QPointF(100, 600));
    EXPECT_EQ(glass.shownIncidence(), start);
}
