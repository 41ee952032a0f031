/*
 * Checks how a file row is laid out and how it looks in each state. The available width picks a
 * layout, the layout and the hidden columns decide which slots are visible, and these are given
 * positions and widths that fill the row. The C++ functions are tested first, then the QML element
 * built on them, where the header and the rows must end up with the same columns. The last test
 * covers the favourite heart and the row's background, which are worked out from a few flags
 * alone.
 */
#include "Core/FolderView/RowLayout.h"
#include "Core/FolderView/RowLooks.h"
#include "support/TestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

using namespace qm;

namespace {

// Returns the visible slots as names in row order, so a failed comparison prints readable text and
// also catches a wrong order.
QStringList slotNames(RowLayout layout, const QSet<QString>& hidden)
{
    QStringList out;
    for (const SlotSpec& spec : RowSlots::visible(layout, hidden))
        out.append(RowSlots::name(spec.slot));
    return out;
}

} // namespace

TEST(Columns, WidthClassesAtTheirBounds)
{
    // The lower bounds belong to the wider layout: 900 is still full and 720 still medium, and
    // half a point less drops to the next one.
    const struct {
        double width;
        RowLayout layout;
    } cases[] = {
        {1440, RowLayout::full}, {900, RowLayout::full},     {899.5, RowLayout::medium},
        {720, RowLayout::medium}, {719.5, RowLayout::compact}, {0, RowLayout::compact},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(RowLayouts::forWidth(c.width), c.layout);
    }
}

TEST(Columns, HiddenColumnsByRawValue)
{
    // These four slots stay whatever is hidden, and each layout adds its own columns between them.
    const QStringList always = {"leading", "name", "heart", "menu"};
    // Only the exact lower-case raw values hide a column. Titles, other spellings and unknown
    // names are ignored, so a stale or mistyped setting cannot remove anything. Hiding a column
    // the layout lacks changes nothing either.
    const struct {
        const char* title;
        RowLayout layout;
        QSet<QString> hidden;
        QStringList slots;
    } cases[] = {
        {"compact", RowLayout::compact, {}, {"leading", "name", "size", "heart", "menu"}},
        {"compact without size", RowLayout::compact, {"size"}, always},
        {"medium", RowLayout::medium, {}, {"leading", "name", "kind", "size", "added", "modified", "heart", "menu"}},
        {"full", RowLayout::full, {}, {"leading", "name", "kind", "size", "added", "modified", "bpm", "duration", "heart", "menu"}},
        {"titles hide nothing", RowLayout::full, {"Kind", "Date Added", "Size"},
         {"leading", "name", "kind", "size", "added", "modified", "bpm", "duration", "heart", "menu"}},
        {"unknown names hide nothing", RowLayout::medium, {"rating", "", "KIND"},
         {"leading", "name", "kind", "size", "added", "modified", "heart", "menu"}},
        {"bpm and duration change nothing in medium", RowLayout::medium, {"bpm", "duration"},
         {"leading", "name", "kind", "size", "added", "modified", "heart", "menu"}},
        {"bpm and duration change nothing in compact", RowLayout::compact, {"bpm", "duration"},
         {"leading", "name", "size", "heart", "menu"}},
        {"every column hidden", RowLayout::full, {"kind", "size", "added", "modified", "bpm", "duration"}, always},
        {"the fixed slots cannot be hidden", RowLayout::full, {"leading", "name", "heart", "menu", "kind"},
         {"leading", "name", "size", "added", "modified", "bpm", "duration", "heart", "menu"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(slotNames(c.layout, c.hidden), c.slots);
    }
    EXPECT_FALSE(ListColumns::fromRawValue(QStringLiteral("Kind")).has_value());
    EXPECT_EQ(ListColumns::fromRawValue(QStringLiteral("added")), ListColumn::added);
    EXPECT_EQ(ListColumns::title(ListColumn::added), QStringLiteral("Date Added"));
    // Six of the ten slots can be hidden. The other four are not list columns at all.
    EXPECT_EQ(ListColumns::allCases().size(), 6);
}

TEST(Columns, FramesFillTheRowAndTheNameGrows)
{
    // Full: 26 + 140 + 70 + 82 + 100 + 100 + 54 + 48 + 24 + 26 + 9 x 12 + 2 x 10 = 798.
    EXPECT_EQ(RowSlots::minimumWidth(RowLayout::full, {}), 798);
    // The row is 1000 wide and needs 798, so 202 points are spare, and the name takes them all.
    const QList<SlotFrame> full = RowSlots::frames(RowLayout::full, {}, 1000);
    ASSERT_EQ(full.size(), 10);
    EXPECT_EQ(full[0].x, 10);
    // The name starts after the inset of 10, the leading slot of 26 and a gap of 12, which makes
    // 48.
    EXPECT_EQ(full[1].x, 48);
    EXPECT_EQ(full[1].width, 140 + 202);
    EXPECT_EQ(full.last().x + full.last().width, 990);
    // Index 3 is the size, set to the right, while the name at index 1 is set to the left.
    EXPECT_EQ(full[3].alignment, Qt::AlignRight);
    EXPECT_EQ(full[1].alignment, Qt::AlignLeft);
    // A hidden column's width and its gap go to the name.
    const QList<SlotFrame> noKind = RowSlots::frames(RowLayout::full, {"kind"}, 1000);
    EXPECT_EQ(noKind[1].width, full[1].width + 70 + 12);
    // The name grows by exactly what the hidden column gave up, so the last slot does not move.
    EXPECT_EQ(noKind.last().x, full.last().x);
    // Too narrow: the name keeps its minimum.
    EXPECT_EQ(RowSlots::frames(RowLayout::compact, {}, 100)[1].width, 104);
}

TEST(Columns, HeaderAndRowReadTheSameSlots)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The two widths have different jobs: availableWidth picks the layout and rowWidth spreads the
    // slots. At 910 the layout is full, although 882 taken alone would be medium. The hidden list
    // mixes a raw value with a title, so only bpm goes.
    component.setData(R"(
        import QtQuick
        import Quillmoor
        Item {
            width: 1000
            RowColumns { id: columns; availableWidth: 910; rowWidth: 882; hidden: ["bpm", "Kind"] }
            property alias columns: columns
            property var header: columns.slots.map(s => s.name + "@" + s.x + "+" + s.width)
            property var row: ["leading", "name", "kind", "size", "added", "modified", "bpm", "duration", "heart", "menu"]
                .filter(n => columns[n].visible).map(n => n + "@" + columns[n].x + "+" + columns[n].width)
            property int layout: columns.layout
        })", QUrl());
    // The caller owns what create() returns. Declared after the engine, the object is also
    // destroyed before it.
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    EXPECT_EQ(root->property("layout").toInt(), int(RowLayout::full));
    const QStringList header = root->property("header").toStringList();
    // The header reads the list of slots and the row reads one property per column name. Comparing
    // name, position and width as text shows that the two ways agree.
    EXPECT_EQ(header, root->property("row").toStringList());
    QStringList expected;
    // Without bpm the minimum is 798 − 54 − 12 = 732, so the name gets 140 + 150 = 290. All the
    // values are whole numbers, which C++ and QML print alike.
    for (const SlotFrame& f : RowSlots::frames(RowLayout::full, {"bpm", "Kind"}, 882))
        expected.append(QStringLiteral("%1@%2+%3").arg(RowSlots::name(f.slot)).arg(f.x).arg(f.width));
    EXPECT_EQ(header, expected);
    QObject* columns = root->property("columns").value<QObject*>();
    // Only the available width changes, so the new layout and the shorter header show that the
    // bindings follow it. The five slots are those of compact, which has no bpm to hide.
    columns->setProperty("availableWidth", 719.5);
    EXPECT_EQ(root->property("layout").toInt(), int(RowLayout::compact));
    EXPECT_EQ(root->property("header").toStringList().size(), 5);
}

TEST(RowLooks, HeartAndBand)
{
    // A heart that is not set appears only while the row is hovered and grows stronger under the
    // pointer. A favourite's heart is fully opaque in the accent colour, and hovering does not
    // change it.
    const struct {
        bool favorite, rowHovering, heartHovering;
        double opacity;
        HeartLook::Tint tint;
        const char* help;
    } hearts[] = {
        {false, false, false, 0, HeartLook::Tint::textTertiary, "Add to Favorites"},
        {false, true, false, 0.45, HeartLook::Tint::textTertiary, "Add to Favorites"},
        {false, true, true, 0.9, HeartLook::Tint::textSecond, "Add to Favorites"},
        {true, false, false, 1, HeartLook::Tint::accentInk, "Remove from Favorites"},
        {true, true, true, 1, HeartLook::Tint::accentInk, "Remove from Favorites"},
    };
    for (const auto& c : hearts) {
        SCOPED_TRACE(testing::Message() << c.favorite << c.rowHovering << c.heartHovering);
        const HeartLook look = HeartLook::of(c.favorite, c.rowHovering, c.heartHovering);
        EXPECT_EQ(look.opacity, c.opacity);
        EXPECT_EQ(look.tint, c.tint);
        EXPECT_EQ(look.help, QString::fromLatin1(c.help));
        // The filled shape is kept at 0.55 of its size while the file is not a favourite, and
        // reaches full size when it becomes one.
        EXPECT_EQ(look.filledScale, c.favorite ? 1 : 0.55);
    }
    // With the first flag set, the second one decides: on, the heart shrinks to 0.82, and off, it
    // keeps its size.
    EXPECT_EQ(HeartLook::pressedScale(true, true), 0.82);
    EXPECT_EQ(HeartLook::pressedScale(true, false), 1);

    using F = BandLook::Fill;
    using S = BandLook::Stroke;
    // Hovering a selected row changes only the stroke, from 0.26 to 0.42. Increased contrast
    // multiplies the selected fill by 1.35 (0.15 becomes 0.2025) and the stroke by 1.75 (0.26
    // becomes 0.455, 0.42 becomes 0.735). A drop target replaces all of this with its own values
    // and the thicker line.
    const struct {
        const char* title;
        bool selected, hovering, drop, contrast;
        F fill;
        double fillOpacity;
        S stroke;
        double strokeOpacity, lineWidth;
    } bands[] = {
        {"plain", false, false, false, false, F::clear, 0, S::clear, 0, 1},
        {"hovered", false, true, false, false, F::hover, 0, S::clear, 0, 1},
        {"selected", true, false, false, false, F::band, 0.15, S::band, 0.26, 1},
        {"selected and hovered keeps the selected fill", true, true, false, false, F::band, 0.15, S::band, 0.42, 1},
        {"selected, increased contrast", true, false, false, true, F::band, 0.2025, S::band, 0.455, 1},
        {"selected, hovered, increased contrast", true, true, false, true, F::band, 0.2025, S::band, 0.735, 1},
        {"drop target wins over selection", true, true, true, false, F::band, 0.22, S::accentInk, 0.65, 1.5},
    };
    for (const auto& c : bands) {
        SCOPED_TRACE(c.title);
        const BandLook look = BandLook::of(c.selected, c.hovering, c.drop, c.contrast);
        EXPECT_EQ(look.fill, c.fill);
        // The opacities may be products of decimal fractions, so they are compared within a few
        // rounding steps and not bit for bit.
        EXPECT_DOUBLE_EQ(look.fillOpacity, c.fillOpacity);
        EXPECT_EQ(look.stroke, c.stroke);
        EXPECT_DOUBLE_EQ(look.strokeOpacity, c.strokeOpacity);
        EXPECT_EQ(look.lineWidth, c.lineWidth);
    }
}
