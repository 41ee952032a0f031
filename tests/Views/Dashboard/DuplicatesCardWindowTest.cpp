// The duplicates card in the dashboard the program shows (offscreen platform, real pointer events):
// the idle card's pill scans the indexed home and the card turns to what it found, without lifting;
// Find duplicates lifts the card over the screen, a click on the dimmed backdrop lets it go and the
// tile is lit; without motion nothing lifts; a screen made just after the announcement still lifts.
// Waits allow for a machine kept busy (30 s for anything that needs frames).
#include "Core/DashboardGrid/DashboardEdit.h"
#include "Core/DashboardGrid/DashboardJump.h"
#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "DashboardGridModel.h"
#include "DashboardScreenModel.h"
#include "DashboardWindowHost.h"
#include "DuplicateReveal.h"
#include "support/SpotlightLog.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class DuplicatesCardWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Two identical 5 MB files and a third of the same size that differs: one group of two.
        QByteArray bytes(5'000'000, '\0');
        QRandomGenerator(49).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        const QString folder = QDir::homePath() + "/Footage";
        QDir().mkpath(folder);
        for (const QString& name : {QStringLiteral("take.mov"), QStringLiteral("take copy.mov")}) {
            QFile f(folder + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        bytes[4'999'999] = 'x';
        QFile other(folder + "/other.mov");
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(bytes);
    }
    void SetUp() override
    {
        AppSettings::shared().setDashboardLayout({});
        AppSettings::shared().setAnimationsEnabled(true);
        DashboardEdit::shared().setEditing(false);
        // A scan already running (one an earlier test's view started before the files were written)
        // would answer the rescan at once: let it end first, so the rescan sees the files.
        ASSERT_TRUE(qmtest::waitUntil([] { return !StorageIndex::shared().isScanning(); }, 60s));
        bool scanned = false;
        StorageIndex::shared().rescanEverything(true, [&] { scanned = true; });
        ASSERT_TRUE(qmtest::waitUntil([&] { return scanned && !StorageIndex::shared().isScanning(); }, 60s));
        // Every test starts from no finished duplicate scan.
        DuplicateScanner::shared().cancel();
        ASSERT_TRUE(qmtest::waitUntil([] { return DuplicateScanner::threadsAlive() == 0; }, 30s));
        DuplicateReview::shared().takeScanAnnouncement();
    }
    void TearDown() override
    {
        qmtest::closeDashboardWindow(window);
        DuplicateScanner::shared().cancel();
        qmtest::waitUntil([] { return DuplicateScanner::threadsAlive() == 0; }, 30s);
        AppSettings::shared().setAnimationsEnabled(true);
    }
    void show()
    {
        ASSERT_NO_FATAL_FAILURE(qmtest::openDashboardWindow(engine, window));
        screen = find("screen");
        ASSERT_TRUE(screen);
        model = qvariant_cast<DashboardScreenModel*>(screen->property("model"));
        grid = qvariant_cast<DashboardGridModel*>(screen->property("gridModel"));
        ASSERT_TRUE(model && grid);
    }
    QQuickItem* find(const QString& name, QQuickItem* under = nullptr)
    {
        return qmtest::findShown(under ? under : window->contentItem(), name);
    }
    QQuickItem* card() { return find("duplicatesCard", find("tile:duplicates")); }
    // Scrolls the page until the duplicates tile stands in view.
    void bringCardIntoView()
    {
        ASSERT_TRUE(qmtest::waitUntil([&] { return card() && grid->frameOf("duplicates").width() > 0; }, 30s));
        QObject* page = screen->property("page").value<QObject*>();
        ASSERT_TRUE(qmtest::waitUntil([&] {
            page->setProperty("contentY", grid->frameOf("duplicates").y());
            QQuickItem* tile = find("tile:duplicates");
            return tile && std::abs(tile->y() - grid->frameOf("duplicates").y()) < 0.5;
        }, 30s));
    }
    void click(QQuickItem* item)
    {
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    QString phase() { return card() ? card()->property("phase").toString() : QString(); }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* screen = nullptr;
    DashboardScreenModel* model = nullptr;
    DashboardGridModel* grid = nullptr;
};

TEST_F(DuplicatesCardWindow, ScanPillFindsTheCopiesWithoutLifting)
{
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_NO_FATAL_FAILURE(bringCardIntoView());
    EXPECT_EQ(phase(), "idle");
    QStringList lifts;
    QObject::connect(model, &DashboardScreenModel::liftChanged, [&] { lifts.append(model->lift()); });
    QQuickItem* pill = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (pill = find("duplicatesScanPill", card())) != nullptr; }, 30s));
    click(pill);
    ASSERT_TRUE(qmtest::waitUntil([&] { return phase() == "found"; }, 60s)) << phase().toStdString();
    // The found face fades in.
    QQuickItem* face = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (face = find("duplicatesFoundFace", card())) != nullptr; }, 30s));
    QQuickItem* figure = find("duplicatesFigure", face);
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->property("text").toString(), card()->property("model").value<QObject*>()->property("figure").toString());
    EXPECT_FALSE(figure->property("text").toString().isEmpty());
    EXPECT_TRUE(find("duplicatesReviewPill", face));
    EXPECT_EQ(DuplicateReview::shared().rows().size(), 1);
    EXPECT_TRUE(lifts.isEmpty()) << "a scan the card starts is not announced";
}

TEST_F(DuplicatesCardWindow, FindDuplicatesLiftsTheCardAndAClickLetsItGo)
{
    // The reveal's clock stands still until the click, so the lift is held however slow the frames.
    double clock = 0;
    DuplicateReveal::setSteadyClock([&] { return clock; });
    const auto restore = qScopeGuard([] { DuplicateReveal::setSteadyClock({}); });
    ASSERT_NO_FATAL_FAILURE(show());
    const qmtest::SpotlightLog spotlight;
    ASSERT_TRUE(qmtest::waitUntil([&] { return find("findDuplicatesButton") != nullptr; }, 30s));
    click(find("findDuplicatesButton"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return model->lift() == "up" && find("liftedCard"); }, 30s));
    EXPECT_TRUE(find("duplicatesCard", find("liftedCard")));
    // A click on the dimmed backdrop, away from the card.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(20, window->height() - 20));
    EXPECT_EQ(model->lift(), "leaving");
    // Time runs on: the tile is brought into view and lit, and the lift ends.
    EXPECT_TRUE(qmtest::waitUntil([&] { clock += 0.05; return spotlight.lit(QStringLiteral("duplicates")); }, 30s)) << spotlight.text();
    EXPECT_TRUE(qmtest::waitUntil([&] { clock += 0.05; return model->lift() == "none" && !find("liftedCard"); }, 30s));
}

TEST_F(DuplicatesCardWindow, WithoutMotionNothingLiftsButTheTileIsLit)
{
    AppSettings::shared().setAnimationsEnabled(false);
    ASSERT_NO_FATAL_FAILURE(show());
    QStringList lifts;
    QObject::connect(model, &DashboardScreenModel::liftChanged, [&] { lifts.append(model->lift()); });
    const qmtest::SpotlightLog spotlight;
    model->findDuplicates();
    EXPECT_TRUE(qmtest::waitUntil([&] { return spotlight.lit(QStringLiteral("duplicates")); }, 20s)) << spotlight.text();
    EXPECT_TRUE(lifts.isEmpty());
}

TEST_F(DuplicatesCardWindow, AScreenMadeJustAfterTheAnnouncementStillLifts)
{
    // The screen's model, made right after (a window would take longer than the 5 s on a busy machine).
    ASSERT_TRUE(DuplicateReview::startScan(true));
    DashboardScreenModel screenModel;
    EXPECT_TRUE(qmtest::waitUntil([&] { return screenModel.lift() == "up"; }, 30s));
}

} // namespace
