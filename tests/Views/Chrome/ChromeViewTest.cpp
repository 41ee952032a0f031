// The frame's views on screen (offscreen platform) over an index of their own: the top bar's ticker
// and light, the status bar and disk card before and after the volume is read. Pictures go to
// QM_SHOT_DIR when it is set, else to the sandbox.

#include "AmbienceModel.h"
#include "ChromeSources.h"
#include "StatusBarModel.h"
#include "StorageIndicatorModel.h"
#include "TickerModel.h"
#include "TickerQuote.h"
#include "WindowExposure.h"
#include "Core/Dashboard/DashboardPublication.h"
#include "Core/Format/ByteFormat.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QQmlComponent>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// An index over a small folder of its own: no timers, no watcher; the volume reads as a fixed
// 8 MB disk with 3 MB free, and only while `volumeReadable` holds.
// The Trash readings the index's dashboard sources hand on (none unless a test sets some).
QHash<QString, TrashReading>& trashReadings()
{
    static QHash<QString, TrashReading> readings;
    return readings;
}

std::unique_ptr<StorageIndex> makeIndex(std::shared_ptr<std::atomic<bool>> volumeReadable = {})
{
    if (!volumeReadable)
        volumeReadable = std::make_shared<std::atomic<bool>>(true);
    const QString dir = qmtest::makeTempDir(QStringLiteral("frame"));
    qmtest::writeFile(dir + "/songs/a.mp3", QByteArray(300'000, 'a'));
    qmtest::writeFile(dir + "/songs/b.flac", QByteArray(500'000, 'b'));
    qmtest::writeFile(dir + "/film.mp4", QByteArray(900'000, 'v'));
    qmtest::writeFile(dir + "/notes.txt", QByteArray(2'000, 't'));
    StorageIndex::Options options;
    options.selfStarting = false;
    options.followsFileEvents = false;
    options.storeFile = dir + "/store/storage-index.plist";
    options.home = dir;
    options.environment.readVolumes = [volumeReadable](const QList<VolumeReader::Target>& targets,
                                                       const IndexEnvironment::Readings&) {
            IndexEnvironment::Readings out;
            for (const auto& t : targets)
                if (*volumeReadable)
                out.insert(t.id, VolumeReader::Reading{{QStringLiteral("Disk"), 8'000'000, 3'000'000}, 3'000'000});
            return out;
        };
    options.environment.buildDashboard = [](const DashboardBuildInputs& inputs, const CancelToken& stop) {
        return DashboardPublication::build(inputs, stop);
    };
    // As the program's wiring does: the Trash readings are gathered on the main thread, and a change
    // of them alone refigures the published record.
    options.environment.gatherDashboardInputs = [](DashboardBuildInputs& inputs) { inputs.trash = trashReadings(); };
    options.environment.refigureDashboard = [](const IndexDerived& built, const DashboardBuildInputs& inputs) {
        return DashboardPublication::refigure(built, inputs);
    };
    auto index = std::make_unique<StorageIndex>(options);
    EXPECT_TRUE(qmtest::waitUntil([&] { return index->isLoaded(); }, 10s));
    bool scanned = false;
    index->runScan({IndexRoot{dir, index->bootVolume(), false}}, false, [&] { scanned = true; });
    EXPECT_TRUE(qmtest::waitUntil([&] { return scanned; }, 20s));
    return index;
}

// Pixels of a picture's band (logical pixels, rows [top, top + height)) lit as the strip's figures
// are: light and grey, where the light behind the bar is dim and coloured and the window black.
int litPixels(const QImage& image, int top, int height)
{
    const qreal scale = image.devicePixelRatio();
    const int from = int(top * scale), to = std::min(image.height(), int((top + height) * scale));
    int lit = 0;
    for (int y = std::max(0, from); y < to; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            lit += std::min({c.red(), c.green(), c.blue()}) > 110;
        }
    return lit;
}

class FrameViews : public ::testing::Test {
protected:
    void TearDown() override
    {
        trashReadings().clear();
        window.reset();
        ChromeSources::setIndex(nullptr);
    }
    void open(const char* qml, QSize size)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(QByteArray("import QtQuick\nimport Quillmoor\nWindow { color: \"black\"\n") + qml + "\n}",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        window->resize(size);
        window->show();
        ASSERT_TRUE(qmtest::waitUntil([&] { return window->isExposed(); }, 20s));
    }
    // The top bar over an index with a dashboard (so the ticker has facts), the light at full strength;
    // `qml` places it in the window (filling it unless given).
    void openTopBar(std::unique_ptr<StorageIndex>& index, const char* qml = "TopBar { anchors.fill: parent }",
                    QSize size = {900, 44})
    {
        index = makeIndex();
        index->refreshVolumes(ReadingKind::daily);
        ASSERT_TRUE(qmtest::waitUntil([&] { return index->hasVolumeReading(); }, 20s));
        index->rebuildDerived();
        ASSERT_TRUE(qmtest::waitUntil([&] { return index->derived().dashboard != nullptr; }, 20s));
        ChromeSources::setIndex(index.get());
        AppSettings::shared().setTopBarWashEnabled(true);
        AppSettings::shared().setTopBarWashBrightness(100);
        open(qml, size);
    }
    // The top bar as above with its ticker and light found, once its facts have come.
    void openTopBarWithFacts(std::unique_ptr<StorageIndex>& index, const char* qml = "TopBar { anchors.fill: parent }",
                             QSize size = {900, 44})
    {
        openTopBar(index, qml, size);
        if (HasFatalFailure())
            return;
        ticker = find<QQuickItem>("topBarTicker");
        light = find<QQuickItem>("ambienceLayer");
        ASSERT_TRUE(ticker && light);
        facts = ticker->property("model").value<TickerModel*>();
        ASSERT_TRUE(facts);
        ASSERT_TRUE(qmtest::waitUntil([&] { return facts->hasFacts(); }, 20s));
    }
    QQuickItem* ticker = nullptr;
    QQuickItem* light = nullptr;
    TickerModel* facts = nullptr;
    template<typename T>
    T* find(const char* name) const { return window->findChild<T*>(QString::fromLatin1(name)); }
    QImage shot(const QString& name)
    {
        const QImage image = qmtest::settledGrab(window.get());   // fades and slides settled
        const QString dir = qEnvironmentVariableIsSet("QM_SHOT_DIR") ? qEnvironmentVariable("QM_SHOT_DIR")
                                                                      : qmtest::sandboxRoot();
        image.save(dir + "/" + name + ".png");
        return image;
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

} // namespace

TEST_F(FrameViews, TopBarShowsTheFactsAndTheLightAndAnEmptyRampShowsNoLight)
{
    std::unique_ptr<StorageIndex> index;
    openTopBarWithFacts(index);
    if (HasFatalFailure())
        return;
    auto* ambience = light->property("model").value<AmbienceModel*>();
    ASSERT_TRUE(ambience);
    EXPECT_DOUBLE_EQ(facts->stripOpacity(), double(0.8f));
    const double segment = ticker->property("segmentWidth").toDouble();
    EXPECT_GT(segment, 100);
    auto* strip = find<QQuickItem>("tickerStrip");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->property("copies").toInt(), TickerModel::copies(900, segment));

    // Motion off (reduce motion): the strip stands at its start and the light's timer stops.
    EXPECT_TRUE(ticker->property("drifting").toBool());
    ticker->setProperty("phase", 0.5);
    ticker->setProperty("animates", false);
    light->setProperty("animates", false);
    EXPECT_FALSE(ticker->property("drifting").toBool());
    EXPECT_DOUBLE_EQ(strip->property("offset").toDouble(), 0);
    EXPECT_FALSE(ambience->running());

    EXPECT_TRUE(ambience->shown());
    EXPECT_TRUE(ambience->revealed());
    EXPECT_GT(ambience->shownStrength(), 0);
    const QImage image = shot(QStringLiteral("chrome-topbar"));
    ASSERT_FALSE(image.isNull());

    // The fault mended: no colours, no light, and no pick into an empty list.
    light->setProperty("ramp", QVariantList{});
    EXPECT_FALSE(ambience->shown());
    EXPECT_FALSE(ambience->running());
    EXPECT_FALSE(find<QQuickItem>("ambienceShown")->isVisible());
    ambience->tick();
    light->setProperty("ramp", QVariantList{QColor(Qt::red)});
    EXPECT_TRUE(ambience->shown());
    EXPECT_TRUE(find<QQuickItem>("ambienceShown")->isVisible());
}

// A change in the Trash refigures the published record: the strip reads its facts again, all of
// them, the Trash's among them, and goes on showing them where it stands (the bar here below a black
// band of the window: a strip drawn anew lost its place and showed nothing until redrawn whole).
TEST_F(FrameViews, TickerReadsItsFactsAgainAfterATrashChange)
{
    std::unique_ptr<StorageIndex> index;
    openTopBarWithFacts(index, "TopBar { y: 40; width: parent.width; height: 44 }", {900, 84});
    if (HasFatalFailure())
        return;
    const auto symbols = [&] {
        QStringList out;
        for (const TickerQuote& q : facts->settle().shown())
            out.append(q.symbol);
        return out;
    };
    // The first pass ends and the strip rests, as it does long before any change comes.
    for (int i = 0; i < 100000 && ticker->property("drifting").toBool(); ++i)
        QMetaObject::invokeMethod(ticker, "step", Q_ARG(QVariant, ticker->property("stepMs")));
    const QStringList before = symbols();
    ASSERT_TRUE(before.contains(QStringLiteral("FILES")));
    EXPECT_FALSE(before.contains(QStringLiteral("TRASH")));
    const QImage shown = shot(QStringLiteral("chrome-ticker-before-trash"));
    const int litBefore = litPixels(shown, 40, 44);
    ASSERT_GT(litBefore, 100) << "the strip's figures are drawn";
    EXPECT_EQ(litPixels(shown, 0, 40), 0);

    TrashReading trash;
    trash.volume = index->bootVolume().id;
    trash.path = QStringLiteral("/nowhere/Trash");
    trash.state = TrashReading::State::measured;
    trash.stat = CategoryStat{3, 400'000};
    trash.readAt = QDateTime::currentDateTimeUtc();
    trashReadings() = {{trash.volume, trash}};
    const int builds = index->dashboardBuildsStarted();
    index->dashboardSourcesChanged();
    ASSERT_TRUE(qmtest::waitUntil([&] {
        const auto& d = index->derived().dashboard;
        return d && d->trash.reading && d->trash.reading->stat;
    }, 20s));
    EXPECT_EQ(index->dashboardBuildsStarted(), builds) << "refigured, not built again";
    facts->settleTimerFired();   // the minute's pacing ends
    EXPECT_TRUE(facts->hasFacts());
    EXPECT_EQ(symbols().mid(0, before.size()), before);
    EXPECT_TRUE(symbols().contains(QStringLiteral("TRASH")));
    EXPECT_GT(find<QQuickItem>("tickerStrip")->property("segmentWidth").toDouble(), 100);
    // Drawn again, in the bar: as many figures lit as before (the same ones lead), none above it.
    const QImage after = shot(QStringLiteral("chrome-ticker-after-trash"));
    EXPECT_GT(litPixels(after, 40, 44), litBefore / 2);
    EXPECT_EQ(litPixels(after, 0, 40), 0);
}

// At rest the top bar asks for no frames: the light is revealed and then stands (its glows do not
// wander), the facts drift by once and come to rest, and nothing moves while the window is hidden.
TEST_F(FrameViews, TopBarAtRestDrawsNothing)
{
    std::unique_ptr<StorageIndex> index;
    openTopBar(index);
    if (HasFatalFailure())
        return;
    auto* ticker = find<QQuickItem>("topBarTicker");
    auto* light = find<QQuickItem>("ambienceLayer");
    ASSERT_TRUE(ticker && light);
    ticker->setProperty("animates", true);
    light->setProperty("animates", true);
    auto* ambience = light->property("model").value<AmbienceModel*>();
    ASSERT_TRUE(ambience && ambience->shown());
    EXPECT_TRUE(ambience->windowVisible());
    EXPECT_FALSE(ambience->running());   // motion allowed, yet no wandering timer
    ASSERT_TRUE(qmtest::waitUntil([&] { return ticker->property("drifting").toBool(); }, 20s));

    // Hidden: nothing moves; shown again: the pass goes on.
    window->hide();
    ASSERT_TRUE(qmtest::waitUntil([&] { return !ticker->property("drifting").toBool(); }));
    EXPECT_FALSE(ambience->windowVisible());
    window->show();
    ASSERT_TRUE(qmtest::waitUntil([&] { return window->isExposed() && ticker->property("drifting").toBool(); }, 20s));
    EXPECT_TRUE(ambience->windowVisible());

    // The pass ends after one segment (stepped here as the bar's clock would), and the light settles.
    int steps = 0;
    const QVariant stepMs = ticker->property("stepMs");
    while (ticker->property("drifting").toBool() && steps < 100000) {
        QMetaObject::invokeMethod(ticker, "step", Q_ARG(QVariant, stepMs));
        ++steps;
    }
    EXPECT_FALSE(ticker->property("drifting").toBool());
    const double pixelsPerStep = ticker->property("speed").toDouble() * stepMs.toDouble() / 1000;
    EXPECT_DOUBLE_EQ(pixelsPerStep, 10);  // whole pixels, two steps a second
    EXPECT_NEAR(steps, ticker->property("segmentWidth").toDouble() / pixelsPerStep, 2);
    EXPECT_DOUBLE_EQ(find<QQuickItem>("tickerStrip")->property("offset").toDouble(), 0);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !light->property("moving").toBool(); }, 10s));

    // Nothing moves, so no frame is asked for: every frame from here on would be waste.
    int frames = 0;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&] { ++frames; });
    const int before = frames;
    window->requestUpdate();   // one frame to be sure the window draws at all
    ASSERT_TRUE(qmtest::waitUntil([&] { return frames > before; }));
    const int after = frames;
    QCoreApplication::processEvents();
    EXPECT_FALSE(ticker->property("drifting").toBool());
    EXPECT_FALSE(light->property("moving").toBool());
    EXPECT_FALSE(ambience->running());
    EXPECT_EQ(frames, after);
}

// The ticker moves only while its window is the active one: with another window active the bar's
// clock stops and the strip stands where it was, and it goes on from there once its window is
// active again.
TEST_F(FrameViews, TickerStandsWhileAnotherWindowIsActive)
{
    std::unique_ptr<StorageIndex> index;
    openTopBar(index);
    if (HasFatalFailure())
        return;
    auto* ticker = find<QQuickItem>("topBarTicker");
    auto* clock = window->findChild<QObject*>(QStringLiteral("topBarClock"));
    ASSERT_TRUE(ticker && clock);
    ticker->setProperty("animates", true);
    window->requestActivate();
    ASSERT_TRUE(qmtest::waitUntil([&] { return window->isActive(); }, 20s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return ticker->property("drifting").toBool(); }, 20s));
    EXPECT_TRUE(clock->property("running").toBool());
    // The bar's own clock moves it.
    ASSERT_TRUE(qmtest::waitUntil([&] { return ticker->property("phase").toDouble() > 0; }, 20s));
    // The light's fade-in shares the clock; it ends on its own, and the ticker alone keeps it going.
    auto* light = find<QQuickItem>("ambienceLayer");
    ASSERT_NE(light, nullptr);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !light->property("moving").toBool(); }, 20s));
    EXPECT_TRUE(clock->property("running").toBool());

    QWindow other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    ASSERT_TRUE(qmtest::waitUntil([&] { return other.isActive() && !window->isActive(); }, 20s));
    EXPECT_FALSE(ticker->property("drifting").toBool());
    EXPECT_FALSE(clock->property("running").toBool());   // no clock, no frames asked for
    const double stood = ticker->property("phase").toDouble();
    EXPECT_GT(stood, 0);   // paused where it stands, not sent back to the start
    // A frame of the bar's window (as a repaint under the other window would draw) moves nothing.
    int frames = 0;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&] { ++frames; });
    window->update();
    ASSERT_TRUE(qmtest::waitUntil([&] { return frames > 0; }, 20s));
    EXPECT_DOUBLE_EQ(ticker->property("phase").toDouble(), stood);

    window->requestActivate();
    ASSERT_TRUE(qmtest::waitUntil([&] { return window->isActive(); }, 20s));
    EXPECT_TRUE(ticker->property("drifting").toBool());
    ASSERT_TRUE(qmtest::waitUntil([&] { return ticker->property("phase").toDouble() > stood; }, 20s));
}

TEST(WindowExposureRule, SeenOnlyWhenExposedShownAndNotMinimised)
{
    struct Case { bool exposed; QWindow::Visibility visibility; bool seen; };
    const Case cases[] = {
        {true, QWindow::Windowed, true},     {true, QWindow::Maximized, true},
        {true, QWindow::FullScreen, true},   {true, QWindow::AutomaticVisibility, true},
        {false, QWindow::Windowed, false},   {true, QWindow::Minimized, false},
        {true, QWindow::Hidden, false},      {false, QWindow::Minimized, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "exposed " << c.exposed << ", visibility " << int(c.visibility));
        EXPECT_EQ(WindowExposure::seen(c.exposed, c.visibility), c.seen);
    }
}

// A window that goes while watched: its last visibility change comes from QWindow's own destructor,
// when it is a QQuickWindow no more. The watch reads it as a plain window there (reading it through
// a QQuickWindow pointer was a bad downcast, stopped by UBSan when the program's window closed).
TEST(WindowExposureRule, AWindowThatGoesIsNotExposed)
{
    auto window = std::make_unique<QQuickWindow>();
    WindowExposure exposure;
    exposure.setWindow(window.get());
    window->resize(40, 30);
    window->show();
    ASSERT_TRUE(qmtest::waitUntil([&] { return exposure.exposed(); }, 20s));
    window.reset();
    EXPECT_FALSE(exposure.exposed());
    EXPECT_EQ(exposure.window(), nullptr);
}

TEST_F(FrameViews, NoFalseZeroBeforeTheVolumeIsRead)
{
    auto readable = std::make_shared<std::atomic<bool>>(false);
    auto index = makeIndex(readable);
    StatusBarModel bar(nullptr, index.get(), nullptr, [] { return qint64(0); });
    StorageIndicatorModel card(nullptr, index.get(), [] { return qint64(0); });
    ASSERT_TRUE(qmtest::waitUntil([&] { return !index->isVolumeReadInFlight(); }, 20s));
    // Nothing read yet: no figures, not "0 bytes".
    EXPECT_FALSE(index->hasVolumeReading());
    EXPECT_TRUE(bar.usedValue().isEmpty());
    EXPECT_TRUE(bar.freeValue().isEmpty());
    EXPECT_TRUE(card.usedText().isEmpty());
    EXPECT_TRUE(card.percentText().isEmpty());
    EXPECT_FALSE(card.volumeName().isEmpty()) << "the name is known before the figures";

    *readable = true;
    index->refreshVolumes(ReadingKind::daily);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !bar.usedValue().isEmpty(); }, 20s));
    EXPECT_EQ(bar.usedValue(), ByteFormat::string(5'000'000));
    EXPECT_EQ(bar.freeValue(), ByteFormat::string(3'000'000));
    EXPECT_FALSE(card.usedText().isEmpty());
    EXPECT_DOUBLE_EQ(card.fraction(), 5.0 / 8.0);
}

// A step of the drift moves the strip without drawing its text again: the picture shown at offset 8
// is the one at offset 0 moved 8 px left across the unfaded middle, the segment was drawn no more
// often, and at the strip's leading edge the fade leaves nothing to see.
TEST_F(FrameViews, TickerStepMovesTheStripWithoutDrawingIt)
{
    std::unique_ptr<StorageIndex> index;
    openTopBarWithFacts(index);
    if (HasFatalFailure())
        return;
    auto* strip = find<QQuickItem>("tickerStrip");
    ASSERT_NE(strip, nullptr);
    ticker->setProperty("animates", false);   // the test steps the strip itself
    light->setProperty("ramp", QVariantList{}); // a plain bar behind the strip
    const double segment = strip->property("segmentWidth").toDouble();
    ASSERT_GT(segment, 100);
    // The strip fades in when its facts come: both pictures at its full opacity.
    ASSERT_TRUE(qmtest::waitUntil([&] { return std::abs(ticker->opacity() - facts->stripOpacity()) < 1e-6; }, 20s));
    const QImage resting = qmtest::settledGrab(window.get());
    const int bakes = strip->property("bakes").toInt();
    EXPECT_GE(bakes, 1);
    ticker->setProperty("phase", 8 / segment);
    ASSERT_DOUBLE_EQ(strip->property("offset").toDouble(), 8);
    const QImage moved = qmtest::settledGrab(window.get());
    ASSERT_FALSE(resting.isNull() || moved.isNull());
    ASSERT_EQ(resting.size(), moved.size());
    EXPECT_EQ(strip->property("bakes").toInt(), bakes);

    const double dpr = resting.devicePixelRatio();
    const auto far = [](QRgb a, QRgb b) {
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
    };
    const QRgb ground = resting.pixel(0, int(4 * dpr)); // above the text, at the faded edge
    int mismatched = 0, inked = 0, edgeInk = 0;
    for (int y = 0; y < resting.height() - int(2 * dpr); ++y) {
        for (int x = int(120 * dpr); x < int(700 * dpr); ++x) {
            mismatched += far(moved.pixel(x, y), resting.pixel(x + int(8 * dpr), y)) > 3;
            inked += far(resting.pixel(x, y), ground) > 40;
        }
        for (int x = 0; x < int(2 * dpr); ++x)
            edgeInk = std::max(edgeInk, far(moved.pixel(x, y), ground));
    }
    EXPECT_GT(inked, 50);      // there is text in the middle to compare
    EXPECT_EQ(mismatched, 0);  // and it moved whole
    EXPECT_LE(edgeInk, 12);    // faded out at the leading edge
}

// While the dashboard is hidden a change of the facts waits its minute like any other; when the
// dashboard shows again the strip tells the current figures at once.
TEST_F(FrameViews, TickerShowsTheCurrentFactsAtOnceWhenTheDashboardShowsAgain)
{
    std::unique_ptr<StorageIndex> index;
    openTopBarWithFacts(index);
    if (HasFatalFailure())
        return;
    AppSettings& settings = AppSettings::shared();
    const SizeUnits units = settings.sizeUnits();
    const SizeUnits other = units == SizeUnits::decimal ? SizeUnits::binary : SizeUnits::decimal;
    const QVariantList before = facts->runs();
    index->setDashboardOnScreen(false);
    settings.setSizeUnits(other);   // every size in the facts is written anew
    const bool waited = facts->settle().pending().has_value();
    const QVariantList hidden = facts->runs();
    index->setDashboardOnScreen(true);
    const QVariantList after = facts->runs();
    const bool timer = facts->settle().timerRunning();
    settings.setSizeUnits(units);
    ASSERT_TRUE(waited) << "the new facts came within the minute of the first ones";
    EXPECT_EQ(hidden, before);
    EXPECT_NE(after, before);
    EXPECT_FALSE(timer);
    QVariantList current;
    for (const TickerModel::Run& r : TickerModel::runsFor(TickerQuote::all(*index->derived().dashboard, other)))
        current.append(QVariantMap{{"text", r.text}, {"font", r.font}, {"kern", r.kern}, {"colour", r.colour}});
    EXPECT_EQ(after, current);
}
