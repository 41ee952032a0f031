// The first-run introduction of the program's own window (as main wires it) drawn with the stage
// kit: the lit pill, the heading whose words carry their gradients, the glass under the welcome
// page's chips, the thread layer; the stage asks for no frames at rest; Return on the last page ends
// the first run.
#include "Core/OnboardingFlow/OnboardingFlow.h"
#include "Core/Media/QtPlayerBackend.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Tour/ProductTourFlow.h"
#include "OnboardingPaging.h"
#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QQuickItem>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::findShown;

namespace {

class OnboardingStageProgram : public qmtest::OnboardingPaging<qmtest::ProgramWindow> {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("firstrun"))).canonicalFilePath();
        ASSERT_TRUE(qmtest::writeFile(folder + "/apple.txt", "x"));
    }
    void TearDown() override
    {
        // Get Started hands over to the product tour: it ends with the window, a pending start is dropped.
        ProductTourFlow::shared().setTimers({});
        ProductTourFlow::shared().finish();
        qmtest::ProgramWindow::TearDown();
    }
};

// Pixels of `shot` inside the item's frame (at the window's pixel ratio) brighter than `floor`.
int onboardingInkIn(const QImage& shot, QQuickItem* item, int floor)
{
    const double ratio = shot.devicePixelRatio();
    const QRect r = QRectF(item->mapToScene(QPointF(0, 0)) * ratio, item->size() * ratio).toAlignedRect().intersected(shot.rect());
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            ink += std::max({c.red(), c.green(), c.blue()}) > floor;
        }
    return ink;
}

// The headings (visible) that lie in the window: those of the page at rest.
QList<QQuickItem*> onboardingHeadingsInView(QQuickItem* root, const QSizeF& window)
{
    QList<QQuickItem*> out;
    qmtest::findShownWhere(root, [&](QQuickItem* i) {
        if (i->objectName() == QLatin1String("onboardingHeading")) {
            const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
            if (r.top() >= 0 && r.bottom() <= window.height())
                out.append(i);
        }
        return false;
    });
    return out;
}

} // namespace

// Every page at rest shows its heading in the window's picture, whatever the screen's scale (the
// stage draws its pages once into a layer at rest, which must take the window's pixel ratio), and
// the last page its button. With QM_SHOTS_DIR set, each page is grabbed into it.
TEST_F(OnboardingStageProgram, AtRestEveryPageShowsItsText)
{
    AppSettings::shared().setHasCompletedProductTour(true);
    ASSERT_NO_FATAL_FAILURE(start(false));
    QQuickItem* stage = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (stage = shown("onboardingStage")) != nullptr; }, 30s));
    auto* engine = stage->property("engine").value<QObject*>();
    ASSERT_TRUE(engine);
    const QString scale = QStringLiteral("%1x").arg(window->devicePixelRatio());
    for (int page = 0; page < OnboardingFlow::kStepCount; ++page) {
        SCOPED_TRACE(page);
        OnboardingFlow::shared().landOn(page);
        ASSERT_TRUE(qmtest::waitUntil([&] {
            return !engine->property("awake").toBool() && engine->property("pos").toDouble() == page;
        }, 30s));
        QList<QQuickItem*> headings;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            headings = onboardingHeadingsInView(window->contentItem(), window->size());
            return headings.size() == 1 && headings[0]->property("shown").toBool();
        }, 30s));
        QImage shot;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            shot = window->grabWindow();   // the window's pixels, though its ratio may read 1
            shot.setDevicePixelRatio(double(shot.width()) / window->width());
            return onboardingInkIn(shot, headings[0], 90) > 200;
        }, 30s)) << "the heading is not drawn at rest: " << onboardingInkIn(shot, headings[0], 90) << " lit pixels";
        EXPECT_EQ(shot.width(), qRound(window->width() * window->devicePixelRatio()));
        // The welcome page's hero window, which runs on below its page, is gone from under the
        // privacy page's heading.
        if (page == 1) {
            EXPECT_FALSE(shown("heroPicture")) << "the hero window lies under the privacy page";
        }
        if (page == OnboardingFlow::kStepCount - 1) {
            QQuickItem* done = shown("onboardingDone");
            ASSERT_TRUE(done);
            EXPECT_GT(onboardingInkIn(shot, done, 90), 200) << "the button is not drawn at rest";
        }
        if (const QString dir = qEnvironmentVariable("QM_SHOTS_DIR"); !dir.isEmpty())
            shot.save(QStringLiteral("%1/onboarding-page%2-%3.png").arg(dir).arg(page).arg(scale));
    }
}

// In the small windows people have (1024 x 640, 1024 x 600, 1280 x 800, which is also a 2560 x 1600
// screen at twice the scale) each page at rest keeps its pieces apart: the welcome page's chips clear the
// "Get started" button and the scroll cue, the privacy page's cards clear the buttons and the step
// dots' label. Before, the "Find duplicates" chip ran under "Get started" at 1280 wide, the next
// button lay over the last card's text and the label "Privacy" over the first card's edge at 1024.
TEST_F(OnboardingStageProgram, OnASmallWindowThePagesKeepClearOfTheControls)
{
    struct Case {
        int page;
        QStringList items;
        QStringList controls;
    };
    const QList<Case> cases = {
        {0, {QStringLiteral("Index is current"), QStringLiteral("Find duplicates")},
         {QStringLiteral("onboardingNext"), QStringLiteral("onboardingScrollCue"), QStringLiteral("stepLabel0")}},
        {1, {QStringLiteral("privacyCard0"), QStringLiteral("privacyCard1"), QStringLiteral("privacyCard2")},
         {QStringLiteral("onboardingNext"), QStringLiteral("onboardingBack"), QStringLiteral("stepLabel1"),
          QStringLiteral("onboardingScrollCue")}},
    };
    AppSettings::shared().setHasCompletedProductTour(true);
    ASSERT_NO_FATAL_FAILURE(start(false));
    const auto frame = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    const auto text = [](const QRectF& r) {
        return QStringLiteral("(%1,%2 to %3,%4)").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom()).toStdString();
    };
    // A piece by its name, or a chip (a glass panel of its own name) by its title.
    const auto pieceNamed = [&](const QString& name) {
        if (QQuickItem* item = shown(qPrintable(name)))
            return item;
        return qmtest::findShownWhere(window->contentItem(), [&](QQuickItem* i) {
            return i->objectName() == QLatin1String("onboardingGlass") && i->property("title").toString() == name;
        });
    };
    // 1024 x 600 is what a 1024 x 640 screen leaves a window under a title bar and a panel.
    for (const QSize size : {QSize(1024, 640), QSize(1024, 600), QSize(1280, 800)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        window->resize(size);
        QQuickItem* stage = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            stage = shown("onboardingStage");
            return stage && stage->width() == size.width() && stage->height() < size.height() && stage->height() > size.height() - 140;
        }, 30s));
        auto* engine = stage->property("engine").value<QObject*>();
        ASSERT_TRUE(engine);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.page);
            OnboardingFlow::shared().landOn(c.page);
            ASSERT_TRUE(qmtest::waitUntil([&] {
                return !engine->property("awake").toBool() && engine->property("pos").toDouble() == c.page;
            }, 30s));
            for (const QString& name : c.controls) {
                QQuickItem* control = shown(qPrintable(name));
                ASSERT_TRUE(control) << name.toStdString();
                for (const QString& itemName : c.items) {
                    QQuickItem* item = pieceNamed(itemName);
                    ASSERT_TRUE(item) << itemName.toStdString();
                    EXPECT_TRUE(qmtest::waitUntil([&] { return !frame(item).intersects(frame(control)); }))
                        << name.toStdString() << " lies over " << itemName.toStdString() << ": "
                        << text(frame(item)) << " and " << text(frame(control));
                    EXPECT_GE(frame(item).top(), 0) << itemName.toStdString() << " rose out of the window";
                }
            }
        }
        // And the last card's text is drawn.
        QImage shot;
        EXPECT_TRUE(qmtest::waitUntil([&] {
            shot = window->grabWindow();
            return onboardingInkIn(shot, shown("privacyCard2"), 90) > 200;
        }, 30s));
        if (const QString dir = qEnvironmentVariable("QM_SHOTS_DIR"); !dir.isEmpty())
            shot.save(QStringLiteral("%1/onboarding-privacy-%2x%3.png").arg(dir).arg(size.width()).arg(size.height()));
    }
}

// The same on a screen at twice the pixels (QT_SCALE_FACTOR=2, as on a 2560 x 1600 screen), in a
// process of its own: the scale is the process's from its start.
TEST(OnboardingStageProgramParent, AtRestEveryPageShowsItsTextAtScaleTwo)
{
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("2"))
        GTEST_SKIP() << "the child run";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QM_TEST_SCALE_FACTOR"), QStringLiteral("2"));   // the test entry's QT_SCALE_FACTOR
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=OnboardingStageProgram.AtRestEveryPageShowsItsText")});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray output;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        output += child.readAll();
        return child.state() == QProcess::NotRunning;
    }, 240s)) << output.toStdString();
    output += child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST_F(OnboardingStageProgram, FirstRunLayerIsDrawnWithTheStageKit)
{
    ASSERT_NO_FATAL_FAILURE(start(false));
    QQuickItem* stage = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (stage = shown("onboardingStage")) != nullptr; }, 30s));
    ASSERT_TRUE(shown("onboardingThread"));
    QQuickItem* pill = shown("onboardingPill");
    QQuickItem* heading = shown("onboardingHeading");
    QQuickItem* glass = shown("onboardingGlass");
    ASSERT_TRUE(pill && heading && glass);
    EXPECT_EQ(heading->property("rowCount").toInt(), 1);
    // The heading rises as the layer opens; its words come to rest on their line.
    ASSERT_TRUE(qmtest::waitUntil([&] { return heading->property("shown").toBool(); }, 30s));
    QList<QQuickItem*> words;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        words.clear();
        qmtest::findShownWhere(heading, [&](QQuickItem* i) {
            if (i->objectName() == QLatin1String("headingWord"))
                words.append(i);
            return false;
        });
        return words.size() == 3 && std::all_of(words.begin(), words.end(), [](QQuickItem* w) {
                   return w->parentItem()->property("hidden").toDouble() == 0;
               });
    }, 30s));

    // The pill sits above the stage's reading line: lit, its title in the light colour.
    QQuickItem* title = findShown(pill, QStringLiteral("pillTitle"));
    ASSERT_TRUE(title);
    EXPECT_GT(title->property("color").value<QColor>().lightness(), 200);
    // The welcome page's chips stand on the stage's glass.
    EXPECT_TRUE(qmtest::findShownWhere(glass, [](QQuickItem* i) {
        return i->property("text").toString() == QLatin1String("Index is current");
    }));

    QImage shot = window->grabWindow();
    shot.setDevicePixelRatio(double(shot.width()) / window->width());   // its ratio may read 1 on a 2x screen
    for (QQuickItem* word : words)
        EXPECT_GT(onboardingInkIn(shot, word, 90), 50) << word->property("text").toString().toStdString();

    // At rest the stage's engine does not tick, whatever the window draws.
    auto* engine = stage->property("engine").value<QObject*>();
    ASSERT_TRUE(engine);
    EXPECT_FALSE(engine->property("awake").toBool());
    const int ticks = engine->property("ticks").toInt();
    int swapped = 0;
    const auto link = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++swapped; });
    ASSERT_TRUE(qmtest::waitUntil([&] {
        window->update();
        return swapped >= 3;
    }, 30s));
    QObject::disconnect(link);
    EXPECT_EQ(engine->property("ticks").toInt(), ticks);

    // Return pages forward to the last page, whose button Return presses.
    AppSettings::shared().setHasCompletedProductTour(true);
    QQuickItem* done = shown("onboardingDone");
    ASSERT_TRUE(done);
    OnboardingFlow::shared().land(OnboardingFlow::Step::ready);
    ASSERT_TRUE(qmtest::waitUntil([&] { return done->isEnabled(); }, 20s));
    ASSERT_NO_FATAL_FAILURE(finishBy([&] { QTest::keyClick(window, Qt::Key_Return); }));
    EXPECT_TRUE(qmtest::waitUntil([&] { return !shown("onboardingStage"); }, 20s));
}

// Behind the first run's pages the stage lays its backdrop: the silk video, graded on the processor in
// this window drawn in software (the light is left out there), lights the window's ground around the
// pages where it would otherwise be black; it stops while the window is minimised.
TEST_F(OnboardingStageProgram, BackdropPlaysBehindThePages)
{
    QtPlayerBackend::chooseMediaBackend();   // as main does before Qt Multimedia loads
    ASSERT_NO_FATAL_FAILURE(start(false));
    QQuickItem* stage = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (stage = shown("onboardingStage")) != nullptr; }, 30s));
    QQuickItem* backdrop = shown("stageBackdrop");
    QQuickItem* pages = shown("onboardingPages");
    ASSERT_TRUE(backdrop && pages);
    // Behind: the backdrop's branch of the stage comes before the pages in paint order.
    const QList<QQuickItem*> order = stage->childItems();
    const auto branchOf = [&](QQuickItem* item) {
        while (item && item->parentItem() != stage)
            item = item->parentItem();
        return order.indexOf(item);
    };
    EXPECT_LT(branchOf(backdrop), branchOf(pages));
    EXPECT_EQ(backdrop->size(), stage->size());
    EXPECT_FALSE(shown("onboardingLightShade"));   // no light under the software renderer

    QQuickItem* frames = shown("silkFrames");
    ASSERT_TRUE(frames);
    ASSERT_TRUE(qmtest::waitUntil([&] { return frames->property("gradedFrames").toInt() >= 2; }, 60s)) << "no frame graded";
    // The bottom strip of the window, below the first page's content, is lit by the silk.
    int lit = 0;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        const QImage shot = window->grabWindow();
        const int top = shot.height() * 85 / 100;
        lit = 0;
        for (int y = top; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2) {
                const QColor c = shot.pixelColor(x, y);
                lit += std::max({c.red(), c.green(), c.blue()}) > 20;
            }
        return lit > 100;
    }, 30s)) << lit << " lit pixels below the page";

    // Minimised, the silk stops; shown again, it plays on.
    QQuickItem* silk = shown("silkBackdrop");
    ASSERT_TRUE(silk);
    EXPECT_TRUE(silk->property("playing").toBool());
    window->showMinimized();
    EXPECT_TRUE(qmtest::waitUntil([&] { return !silk->property("playing").toBool(); }, 20s));
    window->showNormal();
    EXPECT_TRUE(qmtest::waitUntil([&] { return silk->property("playing").toBool(); }, 20s));

    // The last page's button ends the first run, and the backdrop goes with the stage.
    AppSettings::shared().setHasCompletedProductTour(true);
    QQuickItem* done = shown("onboardingDone");
    ASSERT_TRUE(done);
    OnboardingFlow::shared().land(OnboardingFlow::Step::ready);
    ASSERT_TRUE(qmtest::waitUntil([&] { return done->isEnabled(); }, 20s));
    const QPoint centre = done->mapToScene(QPointF(done->width() / 2, done->height() / 2)).toPoint();
    ASSERT_NO_FATAL_FAILURE(finishBy([&] { QTest::mouseClick(window, Qt::LeftButton, {}, centre); }));
    EXPECT_TRUE(qmtest::waitUntil([&] { return !shown("stageBackdrop"); }, 20s));
}
