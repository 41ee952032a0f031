/*
 * Supplies the indexing pane and the history pane with their figures, menus and folder lists, and
 * carries out what is pressed there. The list rules at the top are pure: they take a stored list
 * and give back a new one, and the models read the setting, apply the rule and store the result.
 * Figures are read from the index or the history store on each call, and change signals from those
 * and from the settings object tell the pane to read again. The index may be missing, while the
 * history store is always at hand. History figures belong to the volume selected in the index.
 */
#include "IndexPanes.h"

#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"
#include "Core/Format/DateStamps.h"
#include "Core/History/HistoryStore.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Time/DayIndex.h"

#include <QDateTime>
#include <QLocale>
#include <QVariantMap>

namespace qm {

namespace IndexPaneChoices {

// The values are hours, so a day is 24 and a week is 7 × 24 = 168. setInterval() accepts only what
// is listed here, and a stored number without a row shows as no choice.
QList<Option> rescanIntervals()
{
    return {{1, QObject::tr("1 hour")},
            {6, QObject::tr("6 hours")},
            {12, QObject::tr("12 hours")},
            {24, QObject::tr("1 day")},
            {168, QObject::tr("1 week")}};
}

// The values are days, whatever the label says: "1 year" stands for 365.
QList<Option> retentions()
{
    return {{30, QObject::tr("30 days")}, {90, QObject::tr("90 days")}, {365, QObject::tr("1 year")}, {400, QObject::tr("400 days")}};
}

// Gives the row of the first option with this value. The setters use it as a check and look only
// at whether there is an answer, so row 0 counts as found.
std::optional<int> chosenIndex(const QList<Option>& options, int stored)
{
    for (int i = 0; i < options.size(); ++i)
        if (options[i].value == stored)
            return i;
    return std::nullopt;
}

// The setting lists the rules that are switched off, so an empty list means every rule is on, and
// a rule the list has never named starts on.
bool ruleOn(const QStringList& disabled, IndexScope::Rule rule)
{
    return !disabled.contains(IndexScope::rawValue(rule));
}

// The rule's name is taken out wherever it stands and added once at the end when it is to be off.
// Switching a off in a, b, a gives b, a, so repeated presses cannot pile up copies. Names of other
// rules, even unknown ones, are kept.
QStringList withRule(const QStringList& disabled, IndexScope::Rule rule, bool on)
{
    const QString raw = IndexScope::rawValue(rule);
    QStringList result;
    result.reserve(disabled.size() + 1);
    for (const QString& name : disabled)
        if (name != raw)
            result.append(name);
    if (!on)
        result.append(raw);
    return result;
}

// With /a stored, choosing an empty path, /a, /b and /b again gives /a, /b. Folders are compared
// in normalised form; those already stored keep their spelling and new ones are stored normalised.
// No answer means nothing was added, so callers can skip the write.
std::optional<QStringList> grown(const QStringList& folders, const QStringList& chosen)
{
    QStringList result = folders;
    QStringList known;
    known.reserve(folders.size() + chosen.size());
    for (const QString& folder : folders)
        known.append(IndexScope::normalise(folder));
    bool added = false;
    for (const QString& path : chosen) {
        if (path.isEmpty())
            continue;
        const QString normal = IndexScope::normalise(path);
        if (known.contains(normal))
            continue;
        // Noted at once, so the same folder chosen twice in one go is added only once.
        known.append(normal);
        result.append(normal);
        added = true;
    }
    if (!added)
        return std::nullopt;
    return result;
}

// Compares the text exactly and does not normalise it, so the path has to be the one the list
// shows. All equal entries go together.
QStringList without(const QStringList& folders, const QString& path)
{
    QStringList result;
    result.reserve(folders.size());
    for (const QString& folder : folders)
        if (folder != path)
            result.append(folder);
    return result;
}

// Finds the built-in rule that already leaves this folder out. The transient names are tried first
// and so win over the directory verdict; if that rule is switched off, the test is skipped and the
// verdict alone decides.
std::optional<IndexScope::Rule> activityRule(const QString& path, const IndexScope::Configuration& configuration)
{
    const QString normal = IndexScope::normalise(path);
    // For /a/b the name is b. Without any slash the search gives -1, the cut starts at 0 and the
    // whole text is the name.
    const QString name = normal.mid(normal.lastIndexOf(QLatin1Char('/')) + 1);
    if (!configuration.isDisabled(IndexScope::Rule::transientFiles) && IndexScope::isTransientName(name))
        return IndexScope::Rule::transientFiles;
    // The folder's own place in the activity list does not count: only the built-in rules.
    IndexScope::Configuration rulesOnly = configuration;
    // Only the copy is emptied; the caller goes on using its own configuration for the other
    // folders of the list.
    rulesOnly.userFolders.clear();
    const IndexScope::DirectoryVerdict verdict =
        IndexScope::activity(normal, IndexScope::pathComponents(normal), rulesOnly);
    if (verdict.kind == IndexScope::DirectoryVerdict::Kind::excluded)
        return verdict.rule;
    return std::nullopt;
}

// No rule means no note, which the list turns into an empty text.
std::optional<QString> activityNote(const QString& path, const IndexScope::Configuration& configuration)
{
    const auto rule = activityRule(path, configuration);
    if (!rule)
        return std::nullopt;
    return QObject::tr("Excluded by the rule \u201C%1\u201D").arg(IndexScope::label(*rule));
}

} // namespace IndexPaneChoices

namespace {

QVariantList indexOptionList(const QList<IndexPaneChoices::Option>& options)
{
    QVariantList list;
    for (const IndexPaneChoices::Option& option : options)
        list.append(QVariantMap{{QStringLiteral("value"), option.value}, {QStringLiteral("label"), option.label}});
    return list;
}

QString indexGrouped(qint64 count) { return QLocale().toString(count); }

// Built from the settings as they are now. It does not follow later changes, so it is made anew
// for each list and not kept.
IndexScope::Configuration currentConfiguration()
{
    const AppSettings& s = AppSettings::shared();
    const IndexScopeSettings scope = s.indexScopeConfiguration();
    return IndexScope::Configuration(scope.disabledRules, scope.userFolders, scope.indexHidden, scope.home);
}

} // namespace

// ---- Indexing

IndexingPaneModel::IndexingPaneModel(QObject* parent) : QObject(parent), m_index(StorageIndex::existing())
{
    if (m_index) {
        StorageIndex* index = m_index;
        for (auto signal : {&StorageIndex::snapshotChanged, &StorageIndex::lastIndexedChanged, &StorageIndex::saved})
            connect(index, signal, this, &IndexingPaneModel::factsChanged);
        connect(index, &StorageIndex::isScanningChanged, this, &IndexingPaneModel::scanningChanged);
        // Progress is announced by scanningChanged alone, so a running scan does not raise
        // factsChanged at every step.
        connect(index, &StorageIndex::scanProgressChanged, this, &IndexingPaneModel::scanningChanged);
        // A finished scan has written the file anew.
        connect(index, &StorageIndex::isScanningChanged, this, &IndexingPaneModel::factsChanged);
    }
    AppSettings& s = AppSettings::shared();
    for (auto signal : {&AppSettings::rescanIntervalHoursChanged, &AppSettings::activityRulesDisabledChanged,
                        &AppSettings::activityExcludedFoldersChanged, &AppSettings::indexHiddenFilesChanged})
        connect(&s, signal, this, &IndexingPaneModel::settingsChanged);
    connect(&s, &AppSettings::sizeUnitsChanged, this, &IndexingPaneModel::factsChanged);
}

QString IndexingPaneModel::filesIndexed() const { return indexGrouped(m_index ? m_index->snapshot().totalFiles() : 0); }

QString IndexingPaneModel::foldersIndexed() const { return indexGrouped(m_index ? m_index->snapshot().folderCount : 0); }

QString IndexingPaneModel::indexedStorage() const
{
    return ByteFormat::string(m_index ? m_index->snapshot().totalBytes() : 0);
}

// A missing index and an index that has never finished a scan read the same: "not yet".
QString IndexingPaneModel::lastFullScan() const
{
    const std::optional<Instant> last = m_index ? m_index->lastIndexed() : std::nullopt;
    if (!last)
        return tr("not yet");
    return shortStamp(DayIndex::dateFromReference(*last));
}

QString IndexingPaneModel::indexFileSize() const { return ByteFormat::string(m_index ? m_index->storeSizeOnDisk() : 0); }

bool IndexingPaneModel::scanning() const { return m_index && m_index->isScanning(); }

// The text is formed whether or not a scan runs, so the pane has to look at scanning before
// showing it.
QString IndexingPaneModel::progressText() const
{
    return tr("Scanning \u2014 %1 files so far").arg(indexGrouped(m_index ? m_index->scanProgress() : 0));
}

QVariantList IndexingPaneModel::intervals() const { return indexOptionList(IndexPaneChoices::rescanIntervals()); }

// A stored interval that is not offered, such as 5 hours, gives -1.
int IndexingPaneModel::intervalIndex() const
{
    return IndexPaneChoices::chosenIndex(IndexPaneChoices::rescanIntervals(), AppSettings::shared().rescanIntervalHours())
        .value_or(-1);
}

// The value is the enum's own number, so whoever writes the choice back must turn the same number
// into an IndexIntensity.
QVariantList IndexingPaneModel::intensities() const
{
    QVariantList list;
    for (IndexIntensity intensity : allCases<IndexIntensity>())
        list.append(QVariantMap{{QStringLiteral("value"), int(intensity)},
                                {QStringLiteral("label"), label(intensity)},
                                {QStringLiteral("detail"), detail(intensity)}});
    return list;
}

// The list of switched-off rules is read once for all rows. The rows follow the order of allRules,
// not that of the stored list.
QVariantList IndexingPaneModel::rules() const
{
    const QStringList disabled = AppSettings::shared().activityRulesDisabled();
    QVariantList list;
    for (IndexScope::Rule rule : IndexScope::allRules)
        list.append(QVariantMap{{QStringLiteral("raw"), IndexScope::rawValue(rule)},
                                {QStringLiteral("label"), IndexScope::label(rule)},
                                {QStringLiteral("detail"), IndexScope::detail(rule)},
                                {QStringLiteral("on"), IndexPaneChoices::ruleOn(disabled, rule)}});
    return list;
}

QVariantList IndexingPaneModel::activityFolders() const
{
    // One configuration for the whole list.
    const IndexScope::Configuration configuration = currentConfiguration();
    QVariantList list;
    for (const QString& path : AppSettings::shared().activityExcludedFolders())
        list.append(QVariantMap{{QStringLiteral("path"), path},
                                {QStringLiteral("note"), IndexPaneChoices::activityNote(path, configuration).value_or(QString())}});
    return list;
}

void IndexingPaneModel::rescan()
{
    // The index ignores the request while a scan runs, so presses in a row start one scan.
    if (m_index && !m_index->isScanning())
        m_index->rescanEverything(true);
}

// Nothing is emitted here; the figures are read again when the index announces its own change.
void IndexingPaneModel::clearIndex()
{
    if (m_index)
        m_index->clearIndex();
}

// Only an offered interval is stored; any other number is ignored.
void IndexingPaneModel::setInterval(int hours)
{
    if (IndexPaneChoices::chosenIndex(IndexPaneChoices::rescanIntervals(), hours))
        AppSettings::shared().setRescanIntervalHours(hours);
}

// The setting holds the rules that are off, so switching a rule on removes its name and switching
// it off adds it. A name that belongs to no rule changes nothing.
void IndexingPaneModel::setRule(const QString& raw, bool on)
{
    if (const auto rule = IndexScope::ruleFromRawValue(raw)) {
        AppSettings& s = AppSettings::shared();
        s.setActivityRulesDisabled(IndexPaneChoices::withRule(s.activityRulesDisabled(), *rule, on));
    }
}

// This list is separate from the activity folders below: the same folder may stand in both, and
// adding or removing it here leaves the other list alone.
void IndexingPaneModel::addExcluded(const QStringList& chosen)
{
    AppSettings& s = AppSettings::shared();
    if (const auto list = IndexPaneChoices::grown(s.excludedFolders(), chosen))
        s.setExcludedFolders(*list);
}

void IndexingPaneModel::removeExcluded(const QString& path)
{
    AppSettings& s = AppSettings::shared();
    s.setExcludedFolders(IndexPaneChoices::without(s.excludedFolders(), path));
}

void IndexingPaneModel::addActivityFolders(const QStringList& chosen)
{
    AppSettings& s = AppSettings::shared();
    if (const auto list = IndexPaneChoices::grown(s.activityExcludedFolders(), chosen))
        s.setActivityExcludedFolders(*list);
}

// Takes the path as activityFolders() gives it, since a different spelling of the same folder
// would match no entry.
void IndexingPaneModel::removeActivityFolder(const QString& path)
{
    AppSettings& s = AppSettings::shared();
    s.setActivityExcludedFolders(IndexPaneChoices::without(s.activityExcludedFolders(), path));
}

// ---- Activity & History

HistoryPaneModel::HistoryPaneModel(QObject* parent) : QObject(parent)
{
    HistoryStore& history = HistoryStore::shared();
    for (auto signal : {&HistoryStore::daysChanged, &HistoryStore::revisionChanged, &HistoryStore::storeSizeChanged})
        connect(&history, signal, this, &HistoryPaneModel::factsChanged);
    // The facts are read for the selected volume, so choosing another volume changes them although
    // the store itself did not change.
    if (StorageIndex* index = StorageIndex::existing())
        connect(index, &StorageIndex::selectedVolumeChanged, this, &HistoryPaneModel::factsChanged);
    AppSettings& s = AppSettings::shared();
    connect(&s, &AppSettings::historyRetentionDaysChanged, this, &HistoryPaneModel::retentionChanged);
    connect(&s, &AppSettings::sizeUnitsChanged, this, &HistoryPaneModel::factsChanged);
}

// Gives the name under which the selected volume's rows are looked up. Without an index the answer
// is the empty name as well, so the pane then shows the startup volume's history.
QString HistoryPaneModel::volume() const
{
    // The startup volume's rows are kept under the empty name.
    if (StorageIndex* index = StorageIndex::existing()) {
        const VolumeIdentity& selected = index->selectedVolume();
        return selected.isBoot ? QString() : selected.id;
    }
    return QString();
}

QString HistoryPaneModel::daysRecorded() const
{
    return QString::number(HistoryStore::shared().rows(volume()).size());
}

// Today's day index is passed in with a reach of 365 days. A span below one day shows a dash, so
// the pane never says "0 days".
QString HistoryPaneModel::span() const
{
    const qint64 span =
        HistoryStore::shared().curve(365, volume(), DayIndex::index(QDateTime::currentDateTime())).span;
    if (span < 1)
        return QStringLiteral("\u2014");
    return countText(span, tr("%n day"), tr("%n days"));
}

// Takes the first row as the earliest, which relies on the store giving its rows in rising day
// order. The empty case must be handled before first(), which may not be called on an empty list.
QString HistoryPaneModel::earliestReading() const
{
    const QList<StorageDay> rows = HistoryStore::shared().rows(volume());
    if (rows.isEmpty())
        return QStringLiteral("\u2014");
    return dayStamp(DayIndex::date(rows.first().dayIndex));
}

QString HistoryPaneModel::fileSize() const { return ByteFormat::string(HistoryStore::shared().storeSizeOnDisk()); }

QVariantList HistoryPaneModel::retentions() const { return indexOptionList(IndexPaneChoices::retentions()); }

// A stored number of days that is not among the options gives -1, no row.
int HistoryPaneModel::retentionIndex() const
{
    return IndexPaneChoices::chosenIndex(IndexPaneChoices::retentions(), AppSettings::shared().historyRetentionDays())
        .value_or(-1);
}

void HistoryPaneModel::setRetention(int days)
{
    if (IndexPaneChoices::chosenIndex(IndexPaneChoices::retentions(), days))
        AppSettings::shared().setHistoryRetentionDays(days);
}

// The signal comes after the clearing, so the getters it sets off read the emptied store.
void HistoryPaneModel::clearHistory()
{
    HistoryStore::shared().clear();
    Q_EMIT factsChanged();
}

} // namespace qm

#include "moc_IndexPanes.cpp"
