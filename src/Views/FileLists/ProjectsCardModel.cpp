/*
 * Answers the card's questions from the current project snapshot, combined with two pieces of view
 * state: the sort order and an optional kind filter. The entries and the rows both pass that state
 * to ProjectsCard::projects, so they list the same projects in the same order, the rows then cut
 * to the height available. Toggling the sort, picking a chip, a new publication and a change of
 * size units all emit changed, upon which QML reads the properties again.
 */
#include "ProjectsCardModel.h"

#include "Core/CardArt/CardPicture.h"
#include "Core/Dashboard/ProjectFigures.h"
#include "Core/DashboardGrid/DashboardActions.h"
#include "Core/FileLists/ProjectsCard.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"
#include "Core/Dashboard/DashboardPublication.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

namespace qm {

namespace {

const DashboardSnapshot& projectsCardSnapshot() { return DashboardPublication::snapshotOf(StorageIndex::shared().derived()); }

// Looks the text up at run time in the "ProjectsCard" context. A literal changed in this file must
// change in the translations too, or the untranslated source text shows.
QString projectsCardText(const char* text) { return QCoreApplication::translate("ProjectsCard", text); }

} // namespace

ProjectsCardModel::ProjectsCardModel(QObject* parent) : QObject(parent)
{
    connect(&StorageIndex::shared(), &StorageIndex::derivedChanged, this, &ProjectsCardModel::changed);
    // The size texts are formatted when asked for, so a change of units must refresh them even
    // though the snapshot stays the same.
    connect(&AppSettings::shared(), &AppSettings::sizeUnitsChanged, this, &ProjectsCardModel::changed);
}

bool ProjectsCardModel::empty() const { return projectsCardSnapshot().projects.isEmpty(); }

// Counts the projects of the whole snapshot, whatever the filter, with the locale's digits and
// grouping.
QString ProjectsCardModel::figure() const { return QLocale().toString(projectsCardSnapshot().projects.size()); }

QString ProjectsCardModel::sortTitle() const { return m_lastActive ? projectsCardText("Last active") : projectsCardText("Size"); }

QVariantList ProjectsCardModel::chips() const
{
    const DashboardSnapshot& snapshot = projectsCardSnapshot();
    const QStringList kinds = ProjectsCard::kinds(snapshot);
    QVariantList out;
    // With a single kind a filter would change nothing, so not even "All" is offered.
    if (kinds.size() < 2)
        return out;
    // The loop below dereferences the filter only behind this flag, so filterApplies must be false
    // while no filter is set.
    const bool applies = ProjectsCard::filterApplies(snapshot, m_filter);
    out.append(QVariantMap{{"kind", QString()}, {"label", projectsCardText("All")}, {"active", !m_filter}});
    // Takes the first three kinds at most, which with "All" makes up to four chips.
    for (const QString& kind : kinds.mid(0, 3))
        out.append(QVariantMap{{"kind", kind}, {"label", ProjectKinds::label(kind)}, {"active", applies && *m_filter == kind}});
    return out;
}

double ProjectsCardModel::rebuildableShare() const { return ProjectsCard::rebuildableShare(projectsCardSnapshot()); }

QVariantList ProjectsCardModel::entries() const
{
    const DashboardSnapshot& snapshot = projectsCardSnapshot();
    QVariantList out;
    const auto sort = m_lastActive ? ProjectSort::lastActive : ProjectSort::size;
    for (const DetectedProject& p : ProjectsCard::projects(snapshot, sort, m_filter)) {
        std::optional<double> age;
        // Days since the last activity, never negative. With today at 100, a last day of 97 gives
        // 3, while 102, a day ahead of today, gives 0. Without a known day the age stays unset and
        // ageDays reaches QML as undefined rather than as 0.
        if (p.lastActivityDay)
            age = std::max(0.0, double(snapshot.today) - double(*p.lastActivityDay));
        out.append(QVariantMap{{"id", p.path}, {"name", p.name}, {"sizeText", ByteFormat::string(p.bytes)},
                               {"ageText", ProjectsCard::ageText(age)}, {"bytes", double(p.bytes)},
                               {"ageDays", age ? QVariant(*age) : QVariant()}});
    }
    return out;
}

QVariantList ProjectsCardModel::rows(double width, double height) const
{
    const DashboardSnapshot& snapshot = projectsCardSnapshot();
    const auto sort = m_lastActive ? ProjectSort::lastActive : ProjectSort::size;
    const QList<DetectedProject> shown = ProjectsCard::projects(snapshot, sort, m_filter);
    // Fitted to the filtered count, not the total, so the row height suits the projects really
    // shown.
    const ProjectRowsFit fit = ProjectsCard::fitRows(height, int(shown.size()));
    // Two width steps apply: above 250 a row is tagged, above 400 it also gets the file count and
    // the rebuildable size. A width of 300 therefore gives tagged rows with the activity alone.
    const bool detailed = width > 400;
    QVariantList out;
    for (const DetectedProject& p : shown.mid(0, fit.count)) {
        const QString activity = p.activityLabel(snapshot.today);
        // The parent folder's name is added only to tell apart projects that share a name: for
        // /a/work/app it is "work". In the detailed activity text, countText settles the number
        // first and arg then fills the remaining %1.
        out.append(QVariantMap{
            {"path", p.path}, {"name", p.name},
            {"parent", snapshot.projectNamesRepeated.contains(p.name) ? QFileInfo(QFileInfo(p.path).path()).fileName() : QString()},
            {"kind", p.kind}, {"kindLabel", ProjectKinds::label(p.kind).toUpper()}, {"sizeText", ByteFormat::string(p.bytes)},
            {"activity", detailed ? countText(p.files, projectsCardText("%n file · %1"), projectsCardText("%n files · %1")).arg(activity) : activity},
            {"signals", p.signals.join(QStringLiteral(" · "))},
            {"rebuildable", detailed && p.rebuildable.bytes > 0
                                ? projectsCardText("rebuildable: %1").arg(ByteFormat::string(p.rebuildable.bytes)) : QString()},
            {"tagged", width > 250}, {"height", fit.height}});
    }
    return out;
}

double ProjectsCardModel::panelHeight(const QString& variant, double areaHeight) const
{
    return ProjectsCard::panelHeight(variant, areaHeight);
}

QVariantMap ProjectsCardModel::art(const QString& variant, double width) const
{
    // Loaded once for the process: a picture added later shows from the next start.
    static const QSizeF pictureSize = [] {
        // A picture that fails to load leaves an invalid size, and that result is kept for the
        // process as well.
        const QImage image = CardPicture::load(QStringLiteral("projects-art"));
        return image.isNull() ? QSizeF() : QSizeF(image.size());
    }();
    const TileVariant v = tileVariantFromRaw(variant).value_or(TileVariant::large);
    const auto picture = ProjectsCard::artRect(ProjectsCard::artZone(v, width), pictureSize);
    // The box is derived from the picture's rectangle, so the two are either both present or both
    // undefined.
    return {{"glow", ProjectsCard::artGlow(empty(), rebuildableShare())},
            {"picture", picture ? QVariant(*picture) : QVariant()},
            {"box", picture ? QVariant(ProjectsCard::artTreeBox(*picture)) : QVariant()}};
}

void ProjectsCardModel::toggleSort()
{
    m_lastActive = !m_lastActive;
    Q_EMIT changed();
}

void ProjectsCardModel::pick(const QString& kind)
{
    // Picking the kind that is already set clears it, so a second click on a chip returns to all
    // projects.
    if (kind.isEmpty() || m_filter == kind)
        m_filter.reset();
    else
        m_filter = kind;
    Q_EMIT changed();
}

void ProjectsCardModel::open(const QString& path) { DashboardActions::shared().open(path); }

} // namespace qm

#include "moc_ProjectsCardModel.cpp"
