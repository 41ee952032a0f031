// "Growing fastest" alone in a window (offscreen platform) over the fixture snapshot, at the five
// variants' sizes: the provenance tag beside the title is there and has a size, and the card's
// numbers follow the locale the program runs under (run once as it comes and once more under
// QM_TEST_LOCALE=de_DE.UTF-8) with every text inside the card.

#include "Core/Format/ByteFormat.h"
#include "Core/Format/ChartFormat.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "DashboardWindowHost.h"
#include "support/QmlWindow.h"
#include "support/TestSupport.h"
#include "views/GrowingFastestFixture.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace qm;
using namespace std::chrono_literals;

namespace {

struct GrowingFastestViewSize {
    const char* variant;
    QSize tile;
};
constexpr GrowingFastestViewSize growingFastestViewSizes[] = {
    {"small", {300, 200}}, {"medium", {420, 330}}, {"large", {666, 660}}, {"tall", {300, 660}}, {"wide", {1040, 360}},
};

class GrowingFastestView : public ::testing::Test {
protected:
    void TearDown() override
    {
        host.close();
        StorageIndex::dropShared();
    }
    void open(QSize tile)
    {
        host.close();
        ASSERT_TRUE(home.isValid());
        AppSettings::shared().setDashboardRange(DashRange::month);
        viewshot::growingFastestFixtureIndex(home.path(), true);
        window = host.open(QStringLiteral("Item { x: 10; y: 10; width: %1; height: %2\n"
                                          "  Tile.size: Qt.size(width, height)\n"
                                          "  GrowingFastestCard { objectName: \"card\"; anchors.fill: parent } }")
                               .arg(tile.width())
                               .arg(tile.height())
                               .toUtf8(),
                           tile + QSize(20, 20));
        ASSERT_NE(window, nullptr) << host.error().toStdString();
    }
    QQuickItem* find(const QString& name, QQuickItem* under = nullptr)
    {
        return qmtest::findShown(under ? under : window->contentItem(), name);
    }
    // The texts a person sees: shown, not faded out, and not inside a tooltip.
    static void shownTexts(QQuickItem* under, QList<QQuickItem*>& out)
    {
        for (QQuickItem* child : under->childItems()) {
            if (!child->isVisible() || child->opacity() <= 0 || child->inherits("QQuickPopupItem"))
                continue;
            if (child->inherits("QQuickText") && !child->property("text").toString().isEmpty())
                out.append(child);
            shownTexts(child, out);
        }
    }

    QTemporaryDir home;
    qmtest::QmlWindow host;
    QQuickWindow* window = nullptr;
};

// The tag names how the figure was obtained (observed), beside the title in every variant: the
// symbol alone in the compact form the card's plan asks for, with its wording otherwise.
TEST_F(GrowingFastestView, TheProvenanceTagStandsBesideTheTitle)
{
    for (const GrowingFastestViewSize& size : growingFastestViewSizes) {
        SCOPED_TRACE(size.variant);
        ASSERT_NO_FATAL_FAILURE(open(size.tile));
        QQuickItem* card = find(QStringLiteral("card"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(qmtest::waitUntil([&] { return !card->property("model").value<QObject*>()->property("empty").toBool(); }, 20s));
        QQuickItem* tag = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] { return (tag = find(QStringLiteral("growingFastestTag"), card)) != nullptr; }, 20s));
        EXPECT_EQ(tag->property("confidence").toString(), QStringLiteral("observed"));
        EXPECT_GE(tag->width(), 12);
        EXPECT_GE(tag->height(), 10);
        QQuickItem* symbol = find(QStringLiteral("provenanceSymbol"), tag);
        ASSERT_NE(symbol, nullptr);
        EXPECT_FALSE(symbol->property("name").toString().isEmpty());
        const bool compact = card->property("plan").toMap().value(QStringLiteral("compact")).toBool();
        EXPECT_EQ(tag->property("compact").toBool(), compact);
        QQuickItem* wording = find(QStringLiteral("provenanceWording"), tag);
        EXPECT_EQ(wording != nullptr, !compact);
        if (wording) {
            EXPECT_EQ(wording->property("text").toString(), QStringLiteral("Observed"));
        }
        // Beside the title, inside the card.
        QQuickItem* title = find(QStringLiteral("tileTitle"), card);
        ASSERT_NE(title, nullptr);
        const QRectF tagRect = tag->mapRectToItem(card, QRectF(0, 0, tag->width(), tag->height()));
        const QRectF titleRect = title->mapRectToItem(card, QRectF(0, 0, title->width(), title->height()));
        EXPECT_GE(tagRect.left(), titleRect.right());
        EXPECT_LE(tagRect.right(), card->width());
    }
}

// Grouped digits, the decimal sign and the percent of the locale; no text reaches past the card.
TEST_F(GrowingFastestView, TextsFollowTheLocaleAndFitTheCard)
{
    const QLocale locale;
    for (const GrowingFastestViewSize& size : growingFastestViewSizes) {
        SCOPED_TRACE(size.variant);
        ASSERT_NO_FATAL_FAILURE(open(size.tile));
        QQuickItem* card = find(QStringLiteral("card"));
        ASSERT_NE(card, nullptr);
        QObject* model = card->property("model").value<QObject*>();
        ASSERT_TRUE(qmtest::waitUntil([&] { return !model->property("empty").toBool(); }, 20s));

        // The top folder's 3.4 GB as the figure, its share and its rate per day.
        EXPECT_EQ(model->property("figureValue").toString(), ChartFormat::signedBytes(3'400'000'000));
        const QStringList facts = model->property("facts").toStringList();
        ASSERT_EQ(facts.size(), 2);
        const double share = 3'400'000'000.0 / (3'400'000'000.0 + 1'150'000'000 + 640'000'000 + 210'000'000 + 48'000'000);
        EXPECT_TRUE(facts[0].startsWith(locale.toString(std::round(share * 100), 'f', 0) + locale.percent())) << facts[0].toStdString();
        EXPECT_TRUE(facts[1].contains(ByteFormat::string(3'400'000'000 / 30))) << facts[1].toStdString();
        // The build folder's 9,120 new files, grouped.
        const QVariantList rows = model->property("rows").toList();
        ASSERT_GE(rows.size(), 2);
        EXPECT_TRUE(rows[1].toMap().value(QStringLiteral("detail")).toString().startsWith(locale.toString(9120)));
        if (locale.language() == QLocale::German) {
            EXPECT_TRUE(model->property("figureValue").toString().contains(QLatin1Char(',')));
            EXPECT_TRUE(rows[1].toMap().value(QStringLiteral("detail")).toString().startsWith(QStringLiteral("9.120")));
        }

        // Every shown text ends inside the card (an elided one within its own width).
        QList<QQuickItem*> texts;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            texts.clear();
            shownTexts(card, texts);
            return !texts.isEmpty() && find(QStringLiteral("figureValue"), card) != nullptr;
        }, 20s));
        for (QQuickItem* text : texts) {
            const std::string shown = text->property("text").toString().toStdString();
            const bool elides = text->property("elide").toInt() != Qt::ElideNone;
            const double drawn = elides ? text->width() : std::max(text->width(), text->property("contentWidth").toReal());
            const QRectF rect = text->mapRectToItem(card, QRectF(0, 0, drawn, text->height()));
            EXPECT_LE(rect.right(), card->width() + 0.5) << shown;
            EXPECT_GE(rect.left(), -0.5) << shown;
            // Nothing but a scrolling list cuts a line in two: a clipping holder shows a text whole or not at all.
            QQuickItem* holder = text->parentItem();
            while (holder && holder != card && !holder->clip())
                holder = holder->parentItem();
            if (!holder || holder == card || holder->inherits("QQuickFlickable"))
                continue;
            const QRectF inHolder = text->mapRectToItem(holder, QRectF(0, 0, text->width(), text->height()));
            const bool whole = inHolder.top() >= -0.5 && inHolder.bottom() <= holder->height() + 0.5;
            const bool hidden = inHolder.top() >= holder->height() || inHolder.bottom() <= 0;
            EXPECT_TRUE(whole || hidden) << shown << " cut at " << holder->height() << " (text " << inHolder.top() << ".." << inHolder.bottom() << ")";
        }
    }
}

} // namespace
