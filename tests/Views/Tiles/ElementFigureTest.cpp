// A card's figure in a window (offscreen): its size by variant, its caption line and provenance tag,
// the caption pill that opens only when its text overflows, and the tag's two forms.

#include "support/QmlWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Loads short QML snippets into a window, drives them with synthetic mouse events and reads the
// results back as item properties. Each test calls open() first, finds the component by objectName
// with item(), and reaches its inner parts with in(). Pointer helpers aim at an item's centre in
// scene coordinates, so the item must already be laid out in the window. Hover state, the bubble
// and the card may come late and are polled with a time limit, while the open flag is read
// straight after a tap.
class ElementFigureView : public ::testing::Test {
protected:
    void TearDown() override { qml.close(); }
    // ASSERT_TRUE needs a function returning void and leaves only this helper, so a test body
    // carries on after a failed load.
    void open(const QByteArray& body, QSize size = {700, 400})
    {
        ASSERT_TRUE(qml.open(body, size)) << qml.error().toStdString();
    }
    QQuickItem* item(const char* name) { return qml.item<QQuickItem>(name); }
    // Passes a null parent through as null, so a lookup can be nested on another lookup. findChild
    // searches the whole subtree, not just direct children.
    static QQuickItem* in(QQuickItem* parent, const char* name)
    {
        return parent ? parent->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
    }
    // The timer is not a visual item, hence the search for a plain QObject. A missing timer reads
    // the same as a stopped one; the overflow test, which expects true once, shows that the name
    // is really found.
    static bool hoverTimerRunning(QQuickItem* caption)
    {
        QObject* timer = caption->findChild<QObject*>(QStringLiteral("captionHoverTimer"));
        return timer && timer->property("running").toBool();
    }
    // isVisible() already takes hidden ancestors into account, but opacity() is the item's own
    // value only. Null counts as not shown, so a part that was never created and one that is
    // hidden give the same answer.
    static bool shown(QQuickItem* i) { return i && i->isVisible() && i->opacity() > 0; }
    void hover(QQuickItem* i)
    {
        QTest::mouseMove(qml.window.get(), i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
    }
    void tap(QQuickItem* i)
    {
        QTest::mouseClick(qml.window.get(), Qt::LeftButton, {}, i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
    }
    // A point 10 in from the bottom-right corner of the default 700 × 400 window, clear of the
    // captions placed at (20, 20). A test opening a smaller window would need another point.
    void leave() { QTest::mouseMove(qml.window.get(), QPoint(690, 390)); }

    qmtest::QmlWindow qml;
};

// The value stays "12" throughout, so only variant, hero, caption and confidence can explain a
// difference. Hero overrides the variant's size: both last figures are "large", yet one is 48 and
// the other 56.
TEST_F(ElementFigureView, SizeByVariantAndTheLineUnderIt)
{
    open(R"(
Column {
    ElementFigure { objectName: "small"; value: "12"; variant: "small" }
    ElementFigure { objectName: "medium"; value: "12"; variant: "medium"; caption: "files" }
    ElementFigure { objectName: "large"; value: "12"; variant: "large"; confidence: "exact" }
    ElementFigure { objectName: "hero"; value: "12"; variant: "large"; hero: true; caption: "used"; confidence: "estimated" }
})");
    struct Case {
        const char* name;
        int size;
        bool line, caption, tag;
    } cases[] = {
        {"small", 34, false, false, false},
        {"medium", 40, true, true, false},
        {"large", 48, true, false, false}, // an exact figure: a line with nothing in it
        {"hero", 56, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QQuickItem* figure = item(c.name);
        ASSERT_TRUE(figure);
        EXPECT_EQ(figure->property("figureSize").toInt(), c.size);
        EXPECT_EQ(shown(in(figure, "figureLine")), c.line);
        EXPECT_EQ(shown(in(figure, "figureCaption")), c.caption);
        QQuickItem* tag = in(figure, "provenanceWording");
        // The visibility that matters is that of the item two levels above the wording. If there
        // is no wording at all, the left side is false, which also satisfies the rows that expect
        // no tag.
        EXPECT_EQ(tag && tag->parentItem()->parentItem()->isVisible(), c.tag);
    }
    EXPECT_EQ(in(item("hero"), "provenanceWording")->property("text").toString(), "Estimated");
}

// The caption has expands: true, so it is the lack of overflow alone that keeps the pill from
// reacting.
TEST_F(ElementFigureView, CaptionThatFitsIgnoresHoverAndTap)
{
    open(R"(ExpandingCaption { objectName: "caption"; x: 20; y: 20; width: 300; text: "Short"; expands: true })");
    QQuickItem* caption = item("caption");
    ASSERT_TRUE(caption);
    EXPECT_FALSE(caption->property("overflow").toBool());
    hover(in(caption, "captionPill"));
    // Waits until the hover has arrived; otherwise a stopped timer could just mean that the mouse
    // move was not handled yet.
    ASSERT_TRUE(qmtest::waitUntil([&] { return caption->property("hovered").toBool(); }, 20s));
    EXPECT_FALSE(hoverTimerRunning(caption));
    tap(in(caption, "captionPill"));
    EXPECT_FALSE(caption->property("open").toBool());
    EXPECT_FALSE(caption->property("tip").toBool());
}

// One caption goes through the whole cycle in order: an early leave, a full wait, a tap to open
// and a tap to close. Each stage starts from the state the last one left.
TEST_F(ElementFigureView, OverflowingCaptionShowsItsBubbleAfterASecondAndOpensOnATap)
{
    open(R"(ExpandingCaption {
        objectName: "caption"; x: 20; y: 20; width: 120; expands: true
        text: "Downloads, Desktop and Documents hold most of the files nobody opened this year"
    })");
    QQuickItem* caption = item("caption");
    ASSERT_TRUE(caption);
    ASSERT_TRUE(caption->property("overflow").toBool());
    QQuickItem* pill = in(caption, "captionPill");

    // Leaving before the delay cancels the bubble.
    hover(pill);
    ASSERT_TRUE(qmtest::waitUntil([&] { return caption->property("hovered").toBool(); }, 20s));
    EXPECT_TRUE(hoverTimerRunning(caption));
    leave();
    ASSERT_TRUE(qmtest::waitUntil([&] { return !caption->property("hovered").toBool(); }, 20s));
    EXPECT_FALSE(hoverTimerRunning(caption));
    EXPECT_FALSE(caption->property("tip").toBool());

    // Staying: the bubble, not before a second has passed, the full text at most 341 wide.
    QElapsedTimer clock;
    // Started before the mouse move, so the measured time includes the whole delay. Started after
    // it, the clock could read slightly under 1000 ms for a correct delay.
    clock.start();
    hover(pill);
    ASSERT_TRUE(qmtest::waitUntil([&] { return caption->property("tip").toBool(); }, 20s));
    EXPECT_GE(clock.elapsed(), 1000);
    QQuickItem* bubble = in(caption, "captionBubble");
    EXPECT_TRUE(shown(bubble));
    // The bubble is 20 wider than its text, 361 in all. The equality holds only for a text long
    // enough to reach the 341 limit, so shortening the sample would break it.
    EXPECT_EQ(bubble->width(), 341 + 20);
    EXPECT_EQ(pill->opacity(), 0); // covered, keeping its place

    // A tap hides the bubble and opens the card; another closes it.
    tap(pill);
    EXPECT_FALSE(caption->property("tip").toBool());
    EXPECT_TRUE(caption->property("open").toBool());
    // The open flag flips with the tap, but the card may become visible later, so this is polled.
    EXPECT_TRUE(qmtest::waitUntil([&] { return in(caption, "captionCard")->isVisible(); }, 20s));
    tap(pill);
    EXPECT_FALSE(caption->property("open").toBool());
}

// Here expands is not set: startsOpen gives the open state once, the first tap ends it, and the
// second tap must not bring it back.
TEST_F(ElementFigureView, CaptionThatStartsOpenClosesForGood)
{
    open(R"(ExpandingCaption { objectName: "caption"; x: 20; y: 20; width: 100; text: "Opened once"; startsOpen: true })");
    QQuickItem* caption = item("caption");
    ASSERT_TRUE(caption->property("open").toBool());
    tap(in(caption, "captionPill"));
    EXPECT_FALSE(caption->property("open").toBool());
    tap(in(caption, "captionPill"));
    EXPECT_FALSE(caption->property("open").toBool());
}

TEST_F(ElementFigureView, ProvenanceTagForms)
{
    open(R"(
Column {
    ProvenanceTag { objectName: "compact"; confidence: "estimated"; compact: true }
    ProvenanceTag { objectName: "noted"; confidence: "computed"; note: "vs 30 days ago" }
    ProvenanceTag { objectName: "exact"; confidence: "exact" }
    ProvenanceTag { objectName: "unknown"; confidence: "certain" }
})");
    struct Case {
        const char* name;
        const char* symbol;
        double symbolSize;
        const char* wording; // empty: none shown
        const char* tooltip;
    } cases[] = {
        {"compact", "function", 10, "", "Estimated"},
        {"noted", "function", 8.5, "vs 30 days ago", ""},
        {"exact", "checkmark.seal", 8.5, "Measured", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QQuickItem* tag = item(c.name);
        ASSERT_TRUE(tag);
        QQuickItem* symbol = in(tag, "provenanceSymbol");
        EXPECT_EQ(symbol->property("name").toString(), c.symbol);
        EXPECT_EQ(symbol->property("size").toDouble(), c.symbolSize);
        QQuickItem* wording = in(tag, "provenanceWording");
        // A hidden wording is turned into a null QString, which compares equal to the empty string
        // in the table.
        EXPECT_EQ(wording->isVisible() ? wording->property("text").toString() : QString(), c.wording);
        // A key missing from the map also yields an empty string, so "no tooltip" covers both an
        // absent and an empty entry.
        EXPECT_EQ(tag->property("face").toMap().value("tooltip").toString(), c.tooltip);
    }
    // A confidence outside the accepted words hides the whole tag, though the item still exists
    // and can be looked up.
    EXPECT_FALSE(item("unknown")->isVisible());
}

} // namespace
