/*
 * Loads single QML components from inline source into a window of their own, drives them with
 * synthetic mouse and key events, and checks the properties, signals and pixels that result.
 * ViewHost does the loading and showing and turns item coordinates into window ones. If the source
 * fails to load, the host has no item, so each test asserts on it before touching anything else.
 */
#include "support/TestSupport.h"

#include "Views/Components/CommandCenterOrigin.h"
#include "Views/Components/DragStarter.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Links in the statically built QML module, so that "import Quillmoor" in the inline sources can
// be resolved.
Q_IMPORT_QML_PLUGIN(QuillmoorPlugin)

using namespace std::chrono_literals;

namespace {

// One component of the kit in a window of its own, shown offscreen.
class ViewHost {
public:
    explicit ViewHost(const QByteArray& qml, QSize size = {320, 120})
    {
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine);
        // Two import lines are put in front, so line numbers in component errors are two higher
        // than in the test's own text.
        component.setData("import QtQuick\nimport Quillmoor\n" + qml, QUrl(QStringLiteral("inline.qml")));
        m_item.reset(qobject_cast<QQuickItem*>(component.create()));
        // A constructor can't stop the test, so it records the failure and leaves the item null
        // and the window hidden.
        if (!m_item) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        m_window.resize(size);
        // Sets the visual parent only; m_item keeps ownership.
        m_item->setParentItem(m_window.contentItem());
        m_window.show();
        qmtest::waitUntil([&] { return m_window.isExposed(); });
    }
    QQuickItem* item() const { return m_item.get(); }
    QQuickWindow* window() { return &m_window; }
    // Goes through the item's own position, so points are given relative to the item: in a row
    // placed at (30, 20), the point (12, 12) becomes (42, 32). It needs a loaded item.
    QPoint at(qreal x, qreal y) const { return m_item->mapToScene(QPointF(x, y)).toPoint(); }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    // Declared last so that it is destroyed first, before the window that shows it and the engine
    // that created it.
    std::unique_ptr<QQuickItem> m_item;
};

} // namespace

TEST(ComponentViews, ScrubBarClickAndDragReportInPairs)
{
    ViewHost host("ScrubBar { width: 200; total: 100; barHeight: 3 }");
    QQuickItem* bar = host.item();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->height(), 16); // a 3-point bar answers over a 16-point band
    // The signal is declared in QML and has no C++ member pointer, so it is named by its string
    // signature.
    QSignalSpy editing(bar, SIGNAL(editingChanged(bool)));

    QTest::mouseClick(host.window(), Qt::LeftButton, {}, host.at(50, 2)); // high in the band, off the bar
    // The bar is 200 wide for a total of 100, so a click at x = 50 gives 25.
    EXPECT_DOUBLE_EQ(bar->property("value").toDouble(), 25);
    ASSERT_EQ(editing.count(), 2);
    EXPECT_TRUE(editing[0][0].toBool());
    EXPECT_FALSE(editing[1][0].toBool());

    // The click already left two entries, which would upset the count for the drag.
    editing.clear();
    QTest::mousePress(host.window(), Qt::LeftButton, {}, host.at(10, 8));
    for (int x : {40, 120, 180})
        QTest::mouseMove(host.window(), host.at(x, 8));
    EXPECT_TRUE(bar->property("dragging").toBool());
    QTest::mouseMove(host.window(), host.at(260, 8)); // beyond the end pins to the total
    QTest::mouseRelease(host.window(), Qt::LeftButton, {}, host.at(260, 8));
    // Unpinned, x = 260 would give 130.
    EXPECT_DOUBLE_EQ(bar->property("value").toDouble(), 100);
    // However many moves a drag has, it reports one start and one end, like a click.
    ASSERT_EQ(editing.count(), 2);
    EXPECT_TRUE(editing[0][0].toBool());
    EXPECT_FALSE(editing[1][0].toBool());
}

TEST(ComponentViews, SearchFieldSubmitsAndClears)
{
    ViewHost host("DarkSearchField { width: 220; placeholder: \"Search\" }");
    QQuickItem* field = host.item();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->height(), 28);
    QSignalSpy submitted(field, SIGNAL(submitted()));
    QSignalSpy cleared(field, SIGNAL(cleared()));
    QMetaObject::invokeMethod(field, "focusField");
    // Keys go to whichever item has focus, so typing waits until the field reports it.
    ASSERT_TRUE(qmtest::waitUntil([&] { return field->property("focused").toBool(); }));

    // Return submits, an empty text too.
    QTest::keyClick(host.window(), Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 1);
    for (char c : {'t', 'a', 'x'})
        QTest::keyClick(host.window(), c);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("tax"));

    // The clear button at the trailing end empties the text, then says so; it never submits.
    QQuickItem* clear = field->findChild<QQuickItem*>(QStringLiteral("clear"));
    ASSERT_TRUE(clear && clear->isVisible());
    QTest::mouseClick(host.window(), Qt::LeftButton, {}, clear->mapToScene(QPointF(7, 7)).toPoint());
    EXPECT_TRUE(field->property("text").toString().isEmpty());
    EXPECT_EQ(cleared.count(), 1);
    // Still the single submit from the Return above, so clearing added none. Focus stays in the
    // field as well.
    EXPECT_EQ(submitted.count(), 1);
    EXPECT_TRUE(field->property("focused").toBool());
}

TEST(ComponentViews, CircleButtonClicksAndCommandButtonReportsItsFrame)
{
    // The origin is shared by the whole process. Clearing it first means that a known frame can
    // only come from the button created below.
    qm::CommandCenterOrigin::shared().clear();
    ViewHost host("Row { spacing: 10; x: 30; y: 20\n"
                  "  property int clicks: 0\n"
                  "  CircleButton { symbol: \"xmark\"; size: 24; glyph: 10; label: \"Close\"; onClicked: parent.clicks++ }\n"
                  "  CommandCenterButton { size: 28 } }");
    QQuickItem* row = host.item();
    ASSERT_TRUE(row);
    QTest::mouseClick(host.window(), Qt::LeftButton, {}, host.at(12, 12));
    EXPECT_EQ(row->property("clicks").toInt(), 1);
    ASSERT_TRUE(qmtest::waitUntil([] { return qm::CommandCenterOrigin::shared().known(); }));
    // The frame is in window coordinates: the row's x of 30, the 24-wide circle and the spacing of
    // 10 put the button at x = 64.
    EXPECT_EQ(qm::CommandCenterOrigin::shared().frame(), QRectF(30 + 24 + 10, 20, 28, 28));
}

TEST(ComponentViews, FolderCoverShowsTheKindTileForAnEmptyListing)
{
    ViewHost host("FolderCover { side: 132; paths: []; kind: 6 }", {200, 200});
    QQuickItem* cover = host.item();
    ASSERT_TRUE(cover);
    QObject* model = cover->property("model").value<QObject*>();
    ASSERT_TRUE(model);
    // The search may finish later even for an empty list, so the glow and the picture are read
    // only after it is done.
    ASSERT_TRUE(qmtest::waitUntil([&] { return model->property("searched").toBool(); }));
    EXPECT_EQ(model->property("glow").value<QColor>(), QColor(0x4F, 0xD1, 0xC5));
    const QImage picture = host.window()->grabWindow();
    EXPECT_EQ(cover->width(), 132);
    // The middle of the tile is the teal gradient (the symbol sits there, so sample off centre).
    const QColor sample = picture.pixelColor(host.at(20, 66));
    // A gradient has no single colour to compare, so only the order of the channels is checked:
    // green and blue both above red.
    EXPECT_GT(sample.green(), sample.red());
    EXPECT_GT(sample.blue(), sample.red());
}

// The cover's menu opens on the right press, before any release (a press held longer than a tap
// still opens it).
TEST(ComponentViews, CollectionCoverMenuOpensOnTheRightPress)
{
    ViewHost host("CollectionCover { side: 132; collectionId: \"c1\"; paths: [] }", {400, 300});
    QQuickItem* cover = host.item();
    ASSERT_TRUE(cover);
    // Looks through all descendants and matches the menu by class name, which avoids including
    // Qt's private header for the type.
    const auto menuShown = [&] {
        for (QObject* child : cover->findChildren<QObject*>())
            if (child->inherits("QQuickMenu") && child->property("visible").toBool())
                return true;
        return false;
    };
    EXPECT_FALSE(menuShown());
    QTest::mousePress(host.window(), Qt::RightButton, {}, host.at(66, 66));
    EXPECT_TRUE(qmtest::waitUntil(menuShown)) << "open while the button is still down";
    QTest::mouseRelease(host.window(), Qt::RightButton, {}, host.at(66, 66));
    // Letting go of the button must not close the menu again.
    EXPECT_TRUE(menuShown());
}

TEST(ComponentViews, DoubleClickFiresBesideSingleClicks)
{
    ViewHost host("Rectangle { width: 100; height: 40\n"
                  "  property int singles: 0\n"
                  "  property int doubles: 0\n"
                  "  TapHandler { onTapped: parent.singles++ }\n"
                  "  DoubleClickHandler { onDoubleClicked: parent.doubles++ } }");
    QQuickItem* row = host.item();
    ASSERT_TRUE(row);
    // Two clicks further apart in time than the double-click interval (the test clock spaces them so).
    QTest::mouseClick(host.window(), Qt::LeftButton, {}, host.at(20, 20));
    QTest::mouseClick(host.window(), Qt::LeftButton, {}, host.at(21, 20));
    EXPECT_EQ(row->property("singles").toInt(), 2);
    EXPECT_EQ(row->property("doubles").toInt(), 0);
    // A double click: both clicks act at once, and the second also fires the double.
    QTest::mouseDClick(host.window(), Qt::LeftButton, {}, host.at(30, 20));
    // The counters run on from 2: both clicks of the pair add a single, making 4, and the pair
    // adds one double.
    EXPECT_EQ(row->property("singles").toInt(), 4);
    EXPECT_EQ(row->property("doubles").toInt(), 1);
}

TEST(ComponentViews, DragSourceKeepsItsSizeAndTheLastPointerInside)
{
    // An id can't be reached from C++, so the alias exposes the metrics object as a property of
    // the root.
    ViewHost host("Rectangle { width: 120; height: 40\n"
                  "  property alias metrics: m\n"
                  "  DragMetrics { id: m }\n"
                  "  DragSourceMetrics { anchors.fill: parent; metrics: m } }",
                  {300, 100});
    QQuickItem* source = host.item();
    ASSERT_TRUE(source);
    QObject* metrics = source->property("metrics").value<QObject*>();
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->property("size").toSizeF(), QSizeF(120, 40));
    EXPECT_EQ(qm::DragMetrics().pointer, QPointF(0, 0)); // a new source knows no pointer yet

    QTest::mouseMove(host.window(), host.at(30, 12));
    QTest::mouseMove(host.window(), host.at(70, 25));
    // The pointer is kept in the source's own coordinates, and the later move replaces the earlier
    // one.
    EXPECT_EQ(metrics->property("pointer").toPointF(), QPointF(70, 25));
    // The point (250, 80) lies outside the 120 by 40 source but inside the 300 by 100 window, so
    // the window still receives the move.
    QTest::mouseMove(host.window(), host.at(250, 80)); // left the source: the last place inside stays
    EXPECT_EQ(metrics->property("pointer").toPointF(), QPointF(70, 25));

    source->setWidth(180); // a wider column, no pointer movement
    // Read without waiting, so the size has to follow the item's geometry directly and not depend
    // on a pointer event.
    EXPECT_EQ(metrics->property("size").toSizeF(), QSizeF(180, 40));
}
