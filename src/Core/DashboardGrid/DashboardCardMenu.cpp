/*
 * Builds a card's right-click menu and carries out the entry chosen from it. Both sides rest on
 * one list: run rebuilds the entries for the current edit mode and refuses an id that is not among
 * them, so what is offered and what is accepted cannot drift apart. An accepted id goes on to the
 * shared actions, the edit state or the settings.
 */
#include "Core/DashboardGrid/DashboardCardMenu.h"

#include "Core/DashboardGrid/DashboardActions.h"
#include "Core/DashboardGrid/DashboardEdit.h"
#include "Core/DashboardGrid/GridDesign.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Settings/SettingEnums.h"

#include <QCoreApplication>

namespace qm {

namespace {

QString dashboardCardMenuText(const char* text) { return QCoreApplication::translate("DashboardCardMenu", text); }

} // namespace

QList<CardMenuEntry> DashboardCardMenu::entries(const QString& key, bool editing)
{
    QList<CardMenuEntry> out;
    if (!GridDesign::isPiece(key))
        return out;
    if (key == GridDesign::heroKey) {
        out.append({QStringLiteral("openHome"), dashboardCardMenuText("Open Home Folder"), QStringLiteral("house.fill"), false});
        out.append({QStringLiteral("openTrash"), dashboardCardMenuText("Open Trash"), QStringLiteral("trash"), false});
    } else if (key == QLatin1String("duplicates")) {
        out.append({QStringLiteral("review"), dashboardCardMenuText("Review Duplicates"), QStringLiteral("square.on.square"), false});
    } else if (key == QLatin1String("age")) {
        out.append({QStringLiteral("oldestFirst"), dashboardCardMenuText("Show Oldest Files First"), QStringLiteral("hourglass"), false});
    }
    // The separator goes above the first layout entry, and only when a file action precedes it:
    // the hero's menu gets one, while the menu of "growth" starts straight with Edit Layout.
    const bool separated = !out.isEmpty();
    if (editing)
        out.append({QStringLiteral("done"), dashboardCardMenuText("Done Editing"), QStringLiteral("checkmark"), separated});
    else
        out.append({QStringLiteral("edit"), dashboardCardMenuText("Edit Layout"), QStringLiteral("pencil"), separated});
    if (key != GridDesign::heroKey)
        out.append({QStringLiteral("hide"), dashboardCardMenuText("Hide This Card"), QStringLiteral("eye.slash"), false});
    return out;
}

bool DashboardCardMenu::run(const QString& key, const QString& id, const VolumeIdentity& volume, const QString& home)
{
    const QList<CardMenuEntry> offered = entries(key, DashboardEdit::shared().isEditing());
    // The test uses the edit mode of this moment, so "done" is refused once editing has ended, and
    // "hide" is refused for the hero.
    if (std::none_of(offered.begin(), offered.end(), [&](const CardMenuEntry& e) { return e.id == id; }))
        return false;
    DashboardActions& actions = DashboardActions::shared();
    if (id == QLatin1String("openHome"))
        actions.open(home);
    else if (id == QLatin1String("openTrash"))
        actions.openTrash(volume);
    else if (id == QLatin1String("review"))
        actions.openReview();
    else if (id == QLatin1String("oldestFirst"))
        actions.showAge(AgeBucket::older);
    else if (id == QLatin1String("edit") || id == QLatin1String("done"))
        DashboardEdit::shared().setEditing(id == QLatin1String("edit"));
    else if (id == QLatin1String("hide")) {
        // A key that names no card changes no setting. The result is still true, because it tells
        // that the entry was offered, not what the action achieved.
        if (const auto card = fromRaw<DashboardCard>(key))
            AppSettings::shared().setCard(*card, false);
    }
    return true;
}

} // namespace qm
