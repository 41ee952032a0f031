/*
 * Checks that at most one row is recorded as hovered, and that a row's release runs once when
 * another row takes over or the hover is cleared. A row's own exit ends its hover without a
 * release, and a late exit from a row already replaced is ignored. The releases are gathered in a
 * list, so their order is checked as well as their number.
 */
#include "Views/Sidebar/RowHover.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Steps: "+a" enter a, "-a" exit a, "c" clear. Each entered row records its releases.
struct HoverCase {
    const char* name;
    QStringList steps;
    QString hovered;           // empty: none
    QStringList releases;      // in the order they ran
};

TEST(RowHoverTest, EnterExitClearSequences)
{
    const QList<HoverCase> cases = {
        {"enter then exit", {"+a", "-a"}, "", {}},
        {"B enters before A's exit: A released once, A's late exit keeps B", {"+a", "+b", "-a"}, "b", {"a"}},
        {"same row twice calls nothing", {"+a", "+a"}, "a", {}},
        {"clear with nothing hovered", {"c"}, "", {}},
        {"clear releases the hovered row once", {"+a", "c", "c"}, "", {"a"}},
        {"exit of a row not recorded changes nothing", {"+a", "-b"}, "a", {}},
        {"sweep down three rows", {"+a", "+b", "-a", "+c", "-b"}, "c", {"a", "b"}},
        {"re-entered row keeps only its newer callback", {"+a", "+a", "+b"}, "b", {"a"}},
    };
    for (const HoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        qm::RowHover hover(nullptr);
        QStringList released;
        for (const QString& step : c.steps) {
            // The id is whatever follows the sign; for "c" it is empty and unused.
            const QString id = step.mid(1);
            if (step.startsWith('+'))
                hover.enter(id, [&released, id] { released.append(id); });
            else if (step.startsWith('-'))
                hover.exit(id);
            else
                hover.clear();
        }
        EXPECT_EQ(hover.hoveredId(), c.hovered);
        EXPECT_EQ(hover.isHovered(), !c.hovered.isEmpty());
        EXPECT_EQ(released, c.releases);
    }
}

TEST(RowHoverTest, QmlFormAnnouncesTheReleasedRow)
{
    qm::RowHover hover(nullptr);
    QStringList released;
    QObject::connect(&hover, &qm::RowHover::released, [&](const QString& id) { released.append(id); });
    // Entered without a callback, a row is reported through the released signal instead: the
    // second enter releases "place:/a", and clear releases "place:/b".
    hover.enter(QStringLiteral("place:/a"));
    hover.enter(QStringLiteral("place:/b"));
    hover.clear();
    EXPECT_EQ(released, (QStringList{"place:/a", "place:/b"}));
}

} // namespace
