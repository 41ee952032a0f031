// The staged dashboard on the first run's accent page, in the program's own window (as main wires it,
// drawn by Qt Quick's software renderer): paging to the accent page makes the scene, its timeline
// ticks and its cards are painted with their pictures, off the GUI thread; the timeline stops while the window is hidden;
// paging on to the account and ready pages removes it. The pictures come from the folder the
// environment names when the program carries none of its own (a fixture folder of plain cards, two of
// them with charts). With QM_SHOTS_DIR set, the window is grabbed into it on the accent page.
#include "Core/OnboardingFlow/OnboardingFlow.h"
#include "Core/OnboardingStage/DashboardScene.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Tour/ProductTourFlow.h"
#include "OnboardingPaging.h"
#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QPointer>
#include <QQuickItem>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::findShown;

namespace {

class OnboardingSceneProgram : public qmtest::OnboardingPaging<qmtest::ProgramWindow> {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("scene"))).canonicalFilePath();
        ASSERT_TRUE(qmtest::writeFile(folder + "/apple.txt", "a"));
        AppSettings::shared().setHasCompletedProductTour(true);   // the tour has tests of its own
        ASSERT_NO_FATAL_FAILURE(writePictures(qmtest::makeTempDir(QStringLiteral("scenepictures"))));
    }
    // Plain cards at their share of a 660-point rig, "growth" and "activity" with their base pictures
    // and charts, and the top bar; named to the loader by the environment.
    static void writePictures(const QString& dir)
    {
        for (const DashboardCardSpec& card : DashboardScene::cards()) {
            const QSize size(int(card.w * 660), int(card.h * 1888));
            QImage picture(size, QImage::Format_ARGB32);
            picture.fill(QColor(120, 90, 220));
            ASSERT_TRUE(picture.save(dir + QStringLiteral("/l-%1.png").arg(card.name)));
            picture.fill(QColor(40, 30, 80));
            ASSERT_TRUE(picture.save(dir + QStringLiteral("/b-%1.png").arg(card.name)));
        }
        QImage bar(660, 40, QImage::Format_ARGB32);
        bar.fill(QColor(60, 50, 90));
        ASSERT_TRUE(bar.save(dir + QStringLiteral("/topbar.png")));
        ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/charts-data.json"), R"({
            "growth": {"W": 437, "H": 330, "area": {"x0": 20, "y0": 120, "x1": 420, "y1": 300}},
            "activity": {"W": 214, "H": 330, "bars": [{"x0": 20, "x1": 50, "y0": 150, "y1": 300, "i": 0, "g": false},
                                                      {"x0": 80, "x1": 110, "y0": 200, "y1": 300, "i": 1, "g": true}]}})"));
        qputenv("QUILLMOOR_ONBOARDING_DASHBOARD", dir.toLocal8Bit());
    }
    void TearDown() override
    {
        ProductTourFlow::shared().setTimers({});
        ProductTourFlow::shared().finish();
        qmtest::ProgramWindow::TearDown();
    }
};

// Pixels of the window's picture inside `item` whose brightest channel passes `floor`.
int onboardingSceneInk(const QImage& shot, QQuickItem* item, int floor)
{
    const double ratio = shot.devicePixelRatio();
    const QRect r = QRectF(item->mapToScene(QPointF(0, 0)) * ratio, item->size() * ratio).toAlignedRect().intersected(shot.rect());
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            ink += std::max({c.red(), c.green(), c.blue()}) > floor;
        }
    return ink;
}

} // namespace

TEST_F(OnboardingSceneProgram, TheAccentPageStagesTheDashboardWhileItIsNear)
{
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown("onboardingView") != nullptr; }, 30s));
    EXPECT_FALSE(shown("dashboardSceneItem"));   // two pages away: not made
    ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Right, 1));
    ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Right, 2));

    QQuickItem* scene = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (scene = shown("dashboardSceneItem")) != nullptr; }, 30s));
    QQuickItem* column = shown("onboardingSceneColumn");
    ASSERT_TRUE(column);
    EXPECT_EQ(column->width(), std::min(0.44 * window->width(), 560.0));
    // Under the software renderer the scene is drawn plain: no halo round it.
    EXPECT_FALSE(scene->property("rich").toBool());
    EXPECT_EQ(scene->size(), column->size());

    // The page arrives: the timeline ticks, the pictures arrive from the pool, every card in view
    // is drawn with its picture and some of their charts have parts; the ticks' frames are painted
    // on the pool, not on the GUI thread that the stage's own frames need.
    ASSERT_TRUE(qmtest::waitUntil([&] { return scene->property("ticking").toBool(); }, 30s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return scene->property("pictures").toBool(); }, 30s));
    const int frames = scene->property("frames").toInt();
    ASSERT_TRUE(qmtest::waitUntil([&] {
        window->update();
        const QVariantMap drawn = scene->property("drawn").toMap();
        return scene->property("frames").toInt() > frames + 3 && drawn.value("cards").toInt() >= 5
               && drawn.value("pictured").toInt() == drawn.value("cards").toInt() && drawn.value("parts").toInt() > 0
               && drawn.value("topbar").toBool() && drawn.value("pooled").toBool();
    }, 30s)) << QJsonDocument::fromVariant(scene->property("drawn")).toJson().toStdString();

    // The faces show in the window's own picture: the plate and the cards light the dark window.
    const QImage shot = window->grabWindow();
    EXPECT_GT(onboardingSceneInk(shot, scene, 70), 2000);
    if (const QByteArray dir = qgetenv("QM_SHOTS_DIR"); !dir.isEmpty())
        shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/onboarding-scene-page.png"));

    // Hidden, the window takes no frames from the scene; shown again, it plays on (in the scene the
    // page has then, which may be a new one).
    QPointer<QQuickItem> hidden = scene;
    window->hide();
    ASSERT_TRUE(qmtest::waitUntil([&] { return !hidden || !hidden->property("ticking").toBool(); }, 20s));
    window->show();
    ASSERT_TRUE(qmtest::waitUntil([&] {
        scene = shown("dashboardSceneItem");
        return scene && scene->property("ticking").toBool();
    }, 20s));

    // A page on, the scene is gone; on the ready page the first run ends as before.
    ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Right, 3));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !shown("dashboardSceneItem"); }, 30s));
    OnboardingFlow::shared().land(OnboardingFlow::Step::ready);
    QQuickItem* done = shown("onboardingDone");
    ASSERT_TRUE(done);
    ASSERT_TRUE(qmtest::waitUntil([&] { return done->isEnabled(); }, 20s));
    EXPECT_FALSE(shown("dashboardSceneItem"));
    ASSERT_NO_FATAL_FAILURE(finishBy([&] { QTest::keyClick(window, Qt::Key_Return); }));
}

// With animations off the stage stands still at rest: the silk video is neither shown nor playing
// (the still gradient stands in for it) and the staged dashboard draws its picture without a running
// timeline; an accent chosen there still fades into the scene, and the timeline stops again after.
TEST_F(OnboardingSceneProgram, MotionOffStillsTheVideoAndTheStagedDashboard)
{
    AppSettings::shared().setAnimationsEnabled(false);
    AppSettings::shared().setAccent(AccentChoice::purple);
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown("onboardingView") != nullptr; }, 30s));
    QQuickItem* backdrop = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (backdrop = shown("stageBackdrop")) != nullptr; }, 30s));
    auto* silk = backdrop->property("silk").value<QQuickItem*>();
    ASSERT_TRUE(silk);
    EXPECT_FALSE(silk->isVisible());
    EXPECT_FALSE(silk->property("playing").toBool());
    ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Right, 1));
    ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Right, 2));

    QQuickItem* scene = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (scene = shown("dashboardSceneItem")) != nullptr; }, 30s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return scene->property("frames").toInt() >= 1; }, 30s));
    EXPECT_FALSE(scene->property("ticking").toBool());
    EXPECT_FALSE(silk->property("playing").toBool());

    const int before = scene->property("frames").toInt();
    AppSettings::shared().setAccent(AccentChoice::green);
    EXPECT_TRUE(scene->property("ticking").toBool()) << "the new accent fades in";
    ASSERT_TRUE(qmtest::waitUntil([&] { return !scene->property("ticking").toBool(); }, 30s));
    EXPECT_GT(scene->property("frames").toInt(), before + 1);
    AppSettings::shared().setAnimationsEnabled(true);
}
