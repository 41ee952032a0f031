// "Growing fastest" in the program's dashboard as main wires it: folders that took on new files in
// the test's home show as ranked rows matching the published figure, and a row's chevron opens it to
// its largest new files and closes it again; the provenance tag stands beside the title.
#include "Core/Browser/Browser.h"
#include "Core/Dashboard/DashboardPublication.h"
#include "Core/DashboardGrid/DashboardJump.h"
#include "Core/Format/ChartFormat.h"
#include "Core/Growth/GrowingFastest.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QRectF>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class GrowingFastestWindow : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        // New files in two folders of the home the index scans.
        const QString home = QDir::homePath();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(qmtest::writeFile(home + QStringLiteral("/Videos/Clips/clip %1.mkv").arg(i), QByteArray(3'000'000 + i, 'v')));
        ASSERT_TRUE(qmtest::writeFile(home + "/Documents/Letters/letter.odt", QByteArray(800'000, 'd')));
        folder = QFileInfo(home + "/Documents").canonicalFilePath();
    }
    QQuickItem* find(const QString& name, QQuickItem* under = nullptr)
    {
        return qmtest::findShown(under ? under : window->contentItem(), name);
    }
    static QList<QQuickItem*> allShown(QQuickItem* under, const QString& name)
    {
        QList<QQuickItem*> out;
        for (QQuickItem* child : under->childItems()) {
            if (child->objectName() == name && child->isVisible())
                out.append(child);
            out.append(allShown(child, name));
        }
        return out;
    }
    static GrowingFastestFigure published()
    {
        const StorageIndex* index = StorageIndex::existing();
        if (!index)
            return {};
        return GrowingFastest::figure(DashboardPublication::snapshotOf(index->derived()), AppSettings::shared().dashboardRange());
    }
};

} // namespace

TEST_F(GrowingFastestWindow, TheCardListsTheFoldersAndOpensARow)
{
    AppSettings::shared().setDashboardLayout({});
    AppSettings::shared().setDashboardRange(DashRange::month);
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_NO_FATAL_FAILURE(showDashboard());
    ASSERT_TRUE(qmtest::waitUntil([] { return !published().entries.isEmpty(); }, 90s));
    const GrowingFastestFigure figure = published();

    QQuickItem* card = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* tile = find(QStringLiteral("tile:growingFastest"));
        card = tile ? find(QStringLiteral("growingFastestCard"), tile) : nullptr;
        return card && allShown(card, QStringLiteral("growingRow")).size() == figure.entries.size();
    }, 30s));
    EXPECT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* value = find(QStringLiteral("figureValue"), card);
        return value && value->property("text").toString() == ChartFormat::signedBytes(figure.entries.first().bytes);
    }, 30s));
    EXPECT_EQ(find(QStringLiteral("growingFastestEmpty"), card), nullptr);
    // The figure's provenance stands beside the title, with a size.
    QQuickItem* tag = find(QStringLiteral("growingFastestTag"), card);
    ASSERT_NE(tag, nullptr);
    EXPECT_GE(tag->width(), 12);
    EXPECT_GE(tag->height(), 10);

    // The card stands in view once the page's glide to it has ended; the chevron is clicked where
    // it stands still (looked up afresh: opening a row lays the list out anew).
    DashboardJump::shared().post(QStringLiteral("growingFastest"));
    QQuickItem* screen = find(QStringLiteral("dashboardScreen"));
    ASSERT_NE(screen, nullptr);
    QObject* glide = screen->findChild<QObject*>(QStringLiteral("pageGlide"));
    QObject* grid = screen->property("gridModel").value<QObject*>();
    ASSERT_TRUE(glide && grid);
    // The tile has sprung to its slot and the page's glide has ended (a busy machine draws few frames,
    // so the item positions alone may stand still between two looks while either still moves).
    const auto settled = [&] {
        QQuickItem* tile = find(QStringLiteral("tile:growingFastest"));
        QRectF slot;
        QMetaObject::invokeMethod(grid, "frameOf", Q_RETURN_ARG(QRectF, slot), Q_ARG(QString, QStringLiteral("growingFastest")));
        return tile && !glide->property("running").toBool() && std::abs(tile->y() - slot.y()) < 0.5 && std::abs(tile->x() - slot.x()) < 0.5;
    };
    const auto clickChevron = [&] {
        QPointF last(-1, -1);
        ASSERT_TRUE(qmtest::waitUntil([&] {
            QQuickItem* chevron = find(QStringLiteral("growingRowChevron"), card);
            if (!chevron || !settled())
                return false;
            const QPointF at = chevron->mapToScene(QPointF(chevron->width() / 2, chevron->height() / 2));
            const bool still = at == last;
            last = at;
            return still && at.y() > 0 && at.y() < window->height() - 10;
        }, 30s));
        QTest::mouseClick(window, Qt::LeftButton, {}, last.toPoint());
    };
    ASSERT_NO_FATAL_FAILURE(clickChevron());
    ASSERT_TRUE(qmtest::waitUntil([&] { return find(QStringLiteral("growingRowDetails"), card) != nullptr; }, 30s));
    EXPECT_EQ(allShown(card, QStringLiteral("growingFileRow")).size(), figure.entries.first().topNewFiles.size());
    ASSERT_NO_FATAL_FAILURE(clickChevron());
    EXPECT_TRUE(qmtest::waitUntil([&] { return find(QStringLiteral("growingRowDetails"), card) == nullptr; }, 30s));
}
