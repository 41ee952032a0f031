#include "Core/DashboardGrid/DashboardCardMenu.h"
#include "Core/DashboardGrid/DashboardEdit.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Settings/SettingEnums.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

QString dashboardCardMenuTestIds(const QString& key, bool editing)
{
    QStringList ids;
    for (const CardMenuEntry& e : DashboardCardMenu::entries(key, editing))
        ids.append((e.separatorBefore ? QStringLiteral("| ") : QString()) + e.id);
    return ids.join(QLatin1Char(' '));
}

} // namespace

// What each card's menu offers: its file actions first, then the layout entries; the disk card
// cannot be hidden; a key that is no piece has no menu.
TEST(DashboardCardMenu, EachCardOffersItsActionsThenTheLayout)
{
    struct Case {
        const char* key;
        bool editing;
        const char* ids;
    };
    const Case cases[] = {
        {"hero", false, "openHome openTrash | edit"},
        {"hero", true, "openHome openTrash | done"},
        {"duplicates", false, "review | edit hide"},
        {"age", false, "oldestFirst | edit hide"},
        {"growth", false, "edit hide"},
        {"growth", true, "done hide"},
        {"nonsense", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << (c.editing ? " editing" : ""));
        EXPECT_EQ(dashboardCardMenuTestIds(QString::fromLatin1(c.key), c.editing).toStdString(), c.ids);
    }
    for (const CardMenuEntry& e : DashboardCardMenu::entries(QStringLiteral("hero"), false))
        EXPECT_FALSE(e.title.isEmpty()) << e.id.toStdString();
}

// Running entries: Edit Layout and Done switch edit mode, Hide switches the card off; an entry the
// card does not offer (Hide on the disk card, Done outside edit mode) changes nothing.
TEST(DashboardCardMenu, RunningAnEntryChangesOnlyWhatItSays)
{
    AppSettings& settings = AppSettings::shared();
    DashboardEdit& edit = DashboardEdit::shared();
    edit.setEditing(false);
    settings.setCard(DashboardCard::growth, true);
    const VolumeIdentity none;

    EXPECT_FALSE(DashboardCardMenu::run(QStringLiteral("growth"), QStringLiteral("done"), none, QString()));
    EXPECT_FALSE(edit.isEditing());
    EXPECT_TRUE(DashboardCardMenu::run(QStringLiteral("growth"), QStringLiteral("edit"), none, QString()));
    EXPECT_TRUE(edit.isEditing());
    EXPECT_TRUE(DashboardCardMenu::run(QStringLiteral("growth"), QStringLiteral("done"), none, QString()));
    EXPECT_FALSE(edit.isEditing());

    const qsizetype shown = settings.visibleCards().size();
    EXPECT_FALSE(DashboardCardMenu::run(QStringLiteral("hero"), QStringLiteral("hide"), none, QString()));
    EXPECT_EQ(settings.visibleCards().size(), shown);
    EXPECT_TRUE(DashboardCardMenu::run(QStringLiteral("growth"), QStringLiteral("hide"), none, QString()));
    EXPECT_FALSE(settings.visibleCards().contains(DashboardCard::growth));
    settings.setCard(DashboardCard::growth, true);
}
