// A card's headline figure, title pill and mini bars in a window (offscreen platform): sizes by
// variant, the inline and stacked captions, the accent ink, the pill's capsule with and without a
// tint and its own size in a stretching holder, its ink, the mini bars' lit bar, stubs and colours,
// and the glass row's glow dot in its frame.

#include "TileHeadline.h"
#include "support/QmlWindow.h"
#include "support/TestSupport.h"

#include "Core/Charts/DashboardTheme.h"
#include "Core/Settings/AppSettings.h"
#include "Theme/Theme.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <QColor>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class TileHeadline : public ::testing::Test {
protected:
    void TearDown() override { qml.close(); }
    void open(const QByteArray& body, QSize size = {500, 300})
    {
        ASSERT_TRUE(qml.open(body, size)) << qml.error().toStdString();
    }
    QQuickItem* child(const char* holder, const char* name)
    {
        auto* h = qml.item<QQuickItem>(holder);
        return h ? h->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
    }
    qmtest::QmlWindow qml;
};

TEST_F(TileHeadline, FigureSizesCaptionPlacesAndInk)
{
    open("Column { width: 400; spacing: 10\n"
         "TileFigure { objectName: \"medium\"; variant: \"medium\"; value: \"1.2 GB\"; caption: \"in Photos\" }\n"
         "TileFigure { objectName: \"small\"; variant: \"small\"; value: \"0\"; caption: \"files touched\"; inline: true }\n"
         "TileFigure { objectName: \"accent\"; variant: \"large\"; value: \"87 GB\"; accent: true } }");
    struct Case {
        const char* name;
        double figure, caption;
        bool inlined;
    } cases[] = {{"medium", 32, 12.5, false}, {"small", 30, 11, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* value = child(c.name, "tileFigureValue");
        auto* caption = child(c.name, "tileFigureCaption");
        ASSERT_TRUE(value && caption);
        EXPECT_EQ(value->property("font").value<QFont>().pixelSize(), c.figure);
        // Fonts take whole pixel sizes here: 12.5 is drawn at 12 or 13.
        EXPECT_EQ(qml.item<QQuickItem>(c.name)->property("captionSize").toDouble(), c.caption);
        EXPECT_NEAR(caption->property("font").value<QFont>().pixelSize(), c.caption, 0.5);
        EXPECT_EQ(caption->property("text").toString(), QString::fromLatin1(c.name == std::string("small") ? "files touched" : "in Photos"));
        if (c.inlined) {
            // Beside the figure, 8 apart, its baseline on the figure's baseline (within a point).
            EXPECT_NEAR(caption->x(), value->width() + 8, 0.5);
            EXPECT_GT(caption->y(), 0);
            EXPECT_LT(caption->y() + caption->height(), value->height() + 4);
        } else {
            EXPECT_EQ(caption->x(), 0);
            EXPECT_NEAR(caption->y(), value->height() + 2, 0.5);
        }
    }
    // The accent figure is drawn in the accent gradient, not in the plain digits.
    auto* ink = child("accent", "tileFigureInk");
    ASSERT_TRUE(ink);
    EXPECT_TRUE(ink->isVisible());
    EXPECT_FALSE(child("accent", "tileFigureValue")->isVisible());
    EXPECT_EQ(ink->property("font").value<QFont>().pixelSize(), 40);
    EXPECT_GT(ink->width(), 40);
    EXPECT_FALSE(child("accent", "tileFigureCaption")->isVisible());
}

TEST_F(TileHeadline, FigureShrinksToSevenTenthsInANarrowHolder)
{
    open("Item { width: 90; height: 80\n"
         "TileFigure { objectName: \"narrow\"; variant: \"large\"; value: \"123,456,789 files\" } }");
    auto* value = child("narrow", "tileFigureValue");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->property("font").value<QFont>().pixelSize(), 28); // 40 × 0.7
}

TEST_F(TileHeadline, PillCapsuleWithAndWithoutTintKeepsItsSize)
{
    open("Row { spacing: 10\n"
         "TilePill { objectName: \"tinted\"; text: \"Measured\"; tint: \"#5EE3A1\" }\n"
         "TilePill { objectName: \"plain\"; text: \"~/Photos · 2 GB\"; width: 400; height: 90 } }");
    struct Case {
        const char* name;
        QColor fill;
        double edgeAlpha;
        QColor ink;
    } cases[] = {
        {"tinted", QColor::fromRgbF(0x5E / 255.0, 0xE3 / 255.0, 0xA1 / 255.0, 0.14), 0, QColor(0x5EE3A1)},
        {"plain", QColor::fromRgbF(1, 1, 1, 0.07), 0.08, QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* pill = qml.item<QQuickItem>(c.name);
        auto* capsule = child(c.name, "tilePillCapsule");
        auto* text = child(c.name, "tilePillText");
        ASSERT_TRUE(pill && capsule && text);
        const QColor fill = capsule->property("color").value<QColor>();
        EXPECT_EQ(fill.rgb(), c.fill.rgb());
        EXPECT_NEAR(fill.alphaF(), c.fill.alphaF(), 0.005);
        EXPECT_NEAR(capsule->property("border").value<QObject*>()->property("color").value<QColor>().alphaF(), c.edgeAlpha, 0.005);
        if (c.ink.isValid()) {
            EXPECT_EQ(text->property("color").value<QColor>().rgb(), c.ink.rgb());
        }
        // 11 points either side, 5 above and below the text, however the holder sizes the pill.
        EXPECT_DOUBLE_EQ(capsule->width(), text->implicitWidth() + 22);
        EXPECT_DOUBLE_EQ(capsule->height(), text->implicitHeight() + 10);
        EXPECT_EQ(capsule->property("radius").toDouble(), capsule->height() / 2);
    }
}

TEST_F(TileHeadline, MiniBarsLightOneBarAndDrawStubs)
{
    open("Column { spacing: 10\n"
         "MiniBars { objectName: \"peak\"; width: 120; height: 40; values: [2, 8, 8, 3] }\n"
         "MiniBars { objectName: \"given\"; width: 120; height: 40; values: [2, 8, 8, 3]; lit: 3 }\n"
         "MiniBars { objectName: \"past\"; width: 120; height: 40; values: [2, 8, 8, 3]; lit: 9 }\n"
         "MiniBars { objectName: \"zero\"; width: 120; height: 40; values: [0, 0, 0] } }");
    for (const auto& [name, lit] : {std::pair{"peak", 1}, std::pair{"given", 3}, std::pair{"past", -1}, std::pair{"zero", 0}}) {
        SCOPED_TRACE(name);
        auto* bars = qml.item<MiniBarsItem>(name);
        ASSERT_TRUE(bars);
        EXPECT_EQ(bars->litIndex(), lit);
    }
    auto* zero = qml.item<MiniBarsItem>("zero");
    const AppSettings& settings = AppSettings::shared();
    const QColor accent = QColor::fromRgb(DashboardTheme::accentHex(settings.accent(), settings.colorIntensity()));
    const QColor highlight = QColor::fromRgb(DashboardTheme::highlightHex);
    EXPECT_EQ(zero->barColor(0), highlight);
    for (int i : {1, 2}) {
        EXPECT_EQ(zero->barColor(i).rgb(), accent.rgb());
        EXPECT_NEAR(zero->barColor(i).alphaF(), 0.55, 0.005);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(zero->barRect(i).height(), 2);

    // On screen: the lit bar's top is the highlight, an unlit bar's is the accent dimmed on black.
    const QImage shot = qml.window->grabWindow();
    auto* peak = qml.item<MiniBarsItem>("peak");
    const auto topOf = [&](int i) {
        const QPointF p = peak->mapToScene(peak->barRect(i).center() - QPointF(0, peak->barRect(i).height() / 2 - 1));
        return shot.pixelColor(p.toPoint());
    };
    EXPECT_NEAR(topOf(1).green(), highlight.green(), 24);
    EXPECT_GT(topOf(1).green(), topOf(1).red());
    const QColor unlit = topOf(0);
    EXPECT_NEAR(unlit.red(), accent.red() * 0.55, 24);
    EXPECT_NEAR(unlit.blue(), accent.blue() * 0.55, 24);
}

// A glass row's glow dot in a frame keeps the title's start where it is whatever the dot's size: the
// dot centred in a frame of the given width and 28 high; without a frame the dot takes its own square.
TEST_F(TileHeadline, GlassRowDotFrameKeepsTheTitleInPlace)
{
    open("Column { width: 300; spacing: 4\n"
         "GlassRow { objectName: \"narrowSmall\"; width: 300; height: 44; number: 1; title: \"a\"; dotFrame: 18; dotDiameter: 6 }\n"
         "GlassRow { objectName: \"narrowLarge\"; width: 300; height: 44; number: 1; title: \"a\"; dotFrame: 18; dotDiameter: 12 }\n"
         "GlassRow { objectName: \"wideSmall\"; width: 300; height: 44; number: 1; title: \"a\"; dotFrame: 28; dotDiameter: 6 }\n"
         "GlassRow { objectName: \"wideLarge\"; width: 300; height: 44; number: 1; title: \"a\"; dotFrame: 28; dotDiameter: 12 }\n"
         "GlassRow { objectName: \"unframed\"; width: 300; height: 44; number: 1; title: \"a\"; dotDiameter: 9 } }");
    struct Case {
        const char* name;
        double frameWidth;
        double frameHeight;
    } cases[] = {
        {"narrowSmall", 18, 28}, {"narrowLarge", 18, 28}, {"wideSmall", 28, 28}, {"wideLarge", 28, 28}, {"unframed", 9, 9},
    };
    // The title's start, in the row, by frame width.
    std::map<double, double> titleStart;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* row = qml.item<QQuickItem>(c.name);
        auto* frame = child(c.name, "rowDotFrame");
        auto* dot = child(c.name, "rowDot");
        auto* title = child(c.name, "rowTitle");
        ASSERT_TRUE(row && frame && dot && title);
        EXPECT_DOUBLE_EQ(frame->width(), c.frameWidth);
        EXPECT_DOUBLE_EQ(frame->height(), c.frameHeight);
        EXPECT_DOUBLE_EQ(dot->x() + dot->width() / 2, frame->width() / 2);
        EXPECT_DOUBLE_EQ(dot->y() + dot->height() / 2, frame->height() / 2);
        const double start = title->mapToItem(row, QPointF(0, 0)).x();
        EXPECT_DOUBLE_EQ(start, frame->mapToItem(row, QPointF(frame->width(), 0)).x() + 10);
        if (const auto seen = titleStart.find(c.frameWidth); seen != titleStart.end()) {
            EXPECT_DOUBLE_EQ(start, seen->second);
        }
        titleStart[c.frameWidth] = start;
    }
    EXPECT_DOUBLE_EQ(titleStart[28] - titleStart[18], 10);
}

// A card may ink an untinted pill's text and a glass row's title, detail and value; by default they
// keep the palette's colours.
TEST_F(TileHeadline, PillAndGlassRowTakeTheCardsInk)
{
    open("Column { spacing: 4\n"
         "TilePill { objectName: \"plainPill\"; text: \"1 TB\" }\n"
         "TilePill { objectName: \"inkedPill\"; text: \"1 TB\"; ink: \"#1D1D1F\" }\n"
         "GlassRow { objectName: \"plainRow\"; width: 300; height: 44; title: \"t\"; detail: \"d\"; value: \"v\" }\n"
         "GlassRow { objectName: \"inkedRow\"; width: 300; height: 44; title: \"t\"; detail: \"d\"; value: \"v\"\n"
         "  titleColor: \"#1D1D1F\"; detailColor: \"#601D1D1F\"; valueColor: \"#C71D1D1F\" } }");
    const auto colour = [&](const char* holder, const char* name) {
        auto* item = child(holder, name);
        return item ? item->property("color").value<QColor>() : QColor();
    };
    struct Case {
        const char* holder;
        const char* part;
        QColor expected;
    } cases[] = {
        {"plainPill", "tilePillText", Theme::shared().textSecond()},
        {"inkedPill", "tilePillText", QColor(0x1D1D1F)},
        {"plainRow", "rowTitle", Theme::shared().textPrimary()},
        {"plainRow", "rowValue", Theme::shared().textSecond()},
        {"inkedRow", "rowTitle", QColor(0x1D1D1F)},
        {"inkedRow", "rowDetail", QColor::fromRgba(0x601D1D1F)},
        {"inkedRow", "rowValue", QColor::fromRgba(0xC71D1D1F)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.holder) + " " + c.part);
        EXPECT_EQ(colour(c.holder, c.part).rgba(), c.expected.rgba());
    }
}

} // namespace
