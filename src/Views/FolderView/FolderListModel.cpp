/*
 * Keeps a flat list of rows equal to a browser's visible items and tells attached views about each
 * difference with the narrowest signal it can find. A change of items enters through follow(),
 * which tries an in-place patch, then an insert, then a removal, and falls back to a reset.
 * Selection and git changes take their own paths and signal roles only, leaving the rows alone.
 * data() answers plain roles straight from the row and formatted ones from a per-row text cache
 * filled on demand. Rows and cache run in parallel: whatever inserts, removes or replaces a row
 * must treat the cache alike, or texts land beside the wrong item.
 */
#include "FolderListModel.h"

#include "Theme/KindStyle.h"

#include "Core/Browser/Browser.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Git/GitStatus.h"

#include <QCoreApplication>

#include <optional>

namespace qm {

namespace {
// Structural changes in more places than this (or touching more rows than the budget) reset the
// model instead: a sorted merge of a whole batch is cheaper to show afresh than as hundreds of
// inserts, each of which moves the rows after it.
constexpr int maxRuns = 32;
// Compared with runs times current rows, and only by tryInsert() when there is more than one run.
// With 32 runs the limit is met at 125,000 rows; one row more and the model resets.
constexpr qint64 moveBudget = 4'000'000;

// Covers the rows from `at` up to, but not including, `at + length`, counted in the longer list:
// {5, 3} means rows 5, 6 and 7.
struct Run {
    int at = 0;
    int length = 0;
};

// The runs of rows of `longer` that `shorter` lacks, when `shorter` is `longer` with at most `maxRuns`
// runs taken out (rows matched by path); none when it is not.
std::optional<QList<Run>> missingRuns(const QList<FileItem>& longer, const QList<FileItem>& shorter)
{
    QList<Run> runs;
    int j = 0;
    // One walk over both lists. With longer = a b c d e and shorter = a d e, b opens the run {1,
    // 1}, c stretches it to {1, 2}, and d and e match again, so j ends at 3.
    for (int i = 0; i < longer.size(); ++i) {
        if (j < shorter.size() && longer.at(i).path == shorter.at(j).path) {
            ++j;
            continue;
        }
        if (!runs.isEmpty() && runs.last().at + runs.last().length == i)
            ++runs.last().length;
        else if (runs.size() == maxRuns)
            return std::nullopt;
        else
            runs.append({i, 1});
    }
    // Rows of `shorter` left over mean that it holds a path `longer` lacks, or the same paths in
    // another order; taking runs out cannot explain either.
    if (j != shorter.size())
        return std::nullopt;
    return runs;
}

// Turns null by itself when the object is destroyed, and models made after that use the shared
// status.
QPointer<GitStatus> g_defaultGit;
} // namespace

FolderListModel::FolderListModel(QObject* parent) : QAbstractListModel(parent)
{
    setGitStatus(g_defaultGit ? g_defaultGit.data() : &GitStatus::shared());
}

// Read once, in the constructor, so it has to be set before the models that should use it are
// made; models already there keep their source.
void FolderListModel::setDefaultGitStatus(GitStatus* git)
{
    g_defaultGit = git;
}

void FolderListModel::setGitStatus(GitStatus* git)
{
    if (m_git == git)
        return;
    // Without this the former source would go on triggering badge updates for rows that no longer
    // read from it.
    disconnect(m_gitConnection);
    m_git = git;
    if (git)
        m_gitConnection = connect(git, &GitStatus::statesChanged, this, &FolderListModel::followGit);
    // Also runs for a null source, so that badges already on screen are read again and cleared.
    followGit();
}

void FolderListModel::followGit()
{
    // An empty model has no row 0 to name in the signal. No cached text has to go, because data()
    // asks for the git state on every read.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {GitLetterRole, GitColorRole, GitTipRole});
}

FolderListModel::~FolderListModel() = default;

void FolderListModel::setBrowser(Browser* browser)
{
    if (m_browser == browser)
        return;
    // Cuts only the links made to the former browser; the git connection is held apart and
    // survives a change of browser.
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_browser = browser;
    m_selected.clear();
    m_focused.reset();
    if (browser) {
        m_connections << connect(browser, &Browser::visibleItemsChanged, this, &FolderListModel::follow)
                      << connect(browser, &Browser::deepResultsChanged, this, &FolderListModel::follow)
                      << connect(browser, &Browser::selectedChanged, this, &FolderListModel::followSelection)
                      << connect(browser, &Browser::selectionChanged, this, &FolderListModel::followSelection)
                      << connect(browser, &QObject::destroyed, this, [this] { reset({}); });
        // Selection, focus and the deep flag are taken over before the reset, because views read
        // the rows in answer to it, and the texts cached then depend on m_deepShown.
        m_selected = browser->selected();
        m_focused = browser->selection();
        m_deepShown = browser->deepResults().has_value();
        reset(browser->visibleItems());
    } else {
        reset({});
    }
}

int FolderListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

const FileItem* FolderListModel::itemAt(int row) const
{
    // The pointer leads into m_rows and is good only until the rows change; a caller about to set
    // off such a change must copy the item first.
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

int FolderListModel::rowOf(const QString& path) const
{
    // The browser's index may be ahead of the rows while a change is being followed, so its answer
    // counts only if the row there really has this path. Otherwise the rows are searched one by
    // one, and -1 means no row has it.
    if (m_browser) {
        const auto& index = m_browser->visibleIndex();
        if (const auto it = index.constFind(path); it != index.constEnd() && *it < m_rows.size()
            && m_rows.at(*it).path == path)
            return *it;
    }
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).path == path)
            return i;
    return -1;
}

QString FolderListModel::pathAt(int row) const
{
    const FileItem* item = itemAt(row);
    return item ? item->path : QString();
}

int FolderListModel::kindColor(FileKind kind)
{
    return int(KindStyle::hex(kind));
}

// Expects a row in range, which data() has checked. The returned reference lasts only until the
// cache is next resized or this slot is cleared.
const FolderListModel::Texts& FolderListModel::texts(int row) const
{
    std::optional<Texts>& slot = m_texts[size_t(row)];
    if (!slot) {
        const FileItem& item = m_rows.at(row);
        Texts t;
        t.subtitle = FileRowText::subtitle(item, m_deepShown);
        t.typeLabel = item.typeLabel();
        t.size = sizeLabel(item);
        t.added = FileRowText::added(item);
        t.modified = FileRowText::modified(item);
        t.gridFacts = FileRowText::gridFacts(item);
        t.bpm = FileRowText::bpm(item);
        t.duration = FileRowText::duration(item);
        // Pending and absent tempos leave the chip empty, so the grid shows a chip only for a real
        // value.
        if (t.bpm.tone == FileRowText::CellTone::value)
            t.bpmChip = t.bpm.text + QStringLiteral(" BPM");
        slot = std::move(t);
    }
    return *slot;
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const FileItem& item = m_rows.at(index.row());
    // Roles answered in this first switch need no formatted text, so reading them does not fill
    // the cache for the row.
    switch (role) {
    case PathRole: return item.path;
    case TitleRole: return FileRowText::title(item);
    case DisplayNameRole: return item.displayName();
    case DisplayIndexRole: return item.displayIndex;
    case KindRole: return item.kind.rawValue();
    case KindColorRole: return kindColor(item.kind);
    case IsDirectoryRole: return item.isDirectory;
    case IsPlayableRole: return item.kind.isPlayable();
    case ContentTypeRole: return item.type;
    case CodecRole: return FileRowText::codec(item);
    case SelectedRole: return m_selected.contains(item.path);
    case FocusedRole: return m_focused && *m_focused == item.path;
    case ModifiedRole: return item.modified;
    case FileSizeRole: return item.size;
    case IsPackageRole: return item.isPackage;
    case KindValueRole: return int(FileKind::Value(item.kind));
    case GitLetterRole:
    case GitColorRole:
    case GitTipRole: {
        const std::optional<GitState> found = m_git ? m_git->state(item.path) : std::nullopt;
        // Colours are 0xRRGGBB, where 0 is black, so -1 stands for no badge.
        if (!found)
            return role == GitColorRole ? QVariant(-1) : QVariant(QString());
        const GitState state = *found;
        if (role == GitLetterRole)
            return GitStates::letter(state);
        if (role == GitColorRole)
            return GitStates::color(state);
        return QCoreApplication::translate("FileRow", "Git: %1").arg(GitStates::label(state));
    }
    default: break;
    }
    const Texts& t = texts(index.row());
    switch (role) {
    case SubtitleRole: return t.subtitle;
    case TypeLabelRole: return t.typeLabel;
    case SizeTextRole: return t.size;
    case AddedTextRole: return t.added;
    case ModifiedTextRole: return t.modified;
    case BpmTextRole: return t.bpm.text;
    case BpmToneRole: return int(t.bpm.tone);
    case BpmEstimatedRole: return t.bpm.estimated;
    case BpmChipRole: return t.bpmChip;
    case DurationTextRole: return t.duration.text;
    case DurationToneRole: return int(t.duration.tone);
    case GridFactsRole: return t.gridFacts;
    default: return {};
    }
}

QHash<int, QByteArray> FolderListModel::roleNames() const
{
    // QML delegates reach the roles by these names; renaming one here breaks the bindings that use
    // it.
    return {{PathRole, "path"},
            {TitleRole, "title"},
            {DisplayNameRole, "displayName"},
            {DisplayIndexRole, "displayIndex"},
            {KindRole, "kind"},
            {KindColorRole, "kindColor"},
            {IsDirectoryRole, "isDirectory"},
            {IsPlayableRole, "isPlayable"},
            {ContentTypeRole, "contentType"},
            {SubtitleRole, "subtitle"},
            {CodecRole, "codec"},
            {TypeLabelRole, "typeLabel"},
            {SizeTextRole, "sizeText"},
            {AddedTextRole, "addedText"},
            {ModifiedTextRole, "modifiedText"},
            {BpmTextRole, "bpmText"},
            {BpmToneRole, "bpmTone"},
            {BpmEstimatedRole, "bpmEstimated"},
            {BpmChipRole, "bpmChip"},
            {DurationTextRole, "durationText"},
            {DurationToneRole, "durationTone"},
            {GridFactsRole, "gridFacts"},
            {SelectedRole, "selected"},
            {FocusedRole, "focused"},
            {ModifiedRole, "modified"},
            {FileSizeRole, "fileSize"},
            {IsPackageRole, "isPackage"},
            {KindValueRole, "kindValue"},
            {GitLetterRole, "gitLetter"},
            {GitColorRole, "gitColor"},
            {GitTipRole, "gitTip"}};
}

void FolderListModel::follow()
{
    if (!m_browser)
        return;
    const QList<FileItem>& next = m_browser->visibleItems();
    const bool deep = m_browser->deepResults().has_value();
    // The deep flag goes into the cached subtitles, so a change of it makes texts stale even for
    // rows whose items are equal.
    if (deep != m_deepShown) {
        m_deepShown = deep;
        reset(next); // every subtitle may change
        return;
    }
    // Each attempt checks everything before it alters the model, so one that returns false leaves
    // the rows untouched for the next. They split by size: same length, longer, shorter.
    if (tryPatch(next) || tryInsert(next) || tryRemove(next))
        return;
    reset(next);
}

bool FolderListModel::tryPatch(const QList<FileItem>& next)
{
    // Applies only when the same paths stand in the same order; then no row moves and only figures
    // can differ.
    if (next.size() != m_rows.size())
        return false;
    for (int i = 0; i < next.size(); ++i)
        if (next.at(i).path != m_rows.at(i).path)
            return false;
    QList<int> changed;
    for (int i = 0; i < next.size(); ++i) {
        // The name is compared beside ==, so a row with a new name is refreshed even where ==
        // finds the items equal.
        if (!(next.at(i) == m_rows.at(i)) || next.at(i).name != m_rows.at(i).name) {
            changed.append(i);
            m_texts[size_t(i)].reset();
        }
    }
    // The new rows must be in place before the signal, since views call data() while handling it.
    m_rows = next;
    m_counters.patches += int(changed.size());
    emitRows(changed, {});
    return true;
}

bool FolderListModel::tryInsert(const QList<FileItem>& next)
{
    // `m_rows` must be what is left of `next` after taking out a few runs of new rows.
    if (next.size() <= m_rows.size())
        return false;
    const std::optional<QList<Run>> runs = missingRuns(next, m_rows);
    if (!runs || (runs->size() > 1 && qint64(runs->size()) * m_rows.size() > moveBudget))
        return false;
    // Run positions count in `next`, and going upwards makes them hold in m_rows too. From a d to
    // a b c d e the runs are {1, 2} and {4, 1}: after the first, m_rows is a b c d, so the second
    // starts at its end and is appended.
    for (const Run& run : *runs) {
        beginInsertRows({}, run.at, run.at + run.length - 1);
        if (run.at == m_rows.size()) {
            m_rows.append(next.mid(run.at, run.length));
        } else {
            // Opens the gap with blank items in one step, so the rows behind it move once per run
            // instead of once per item.
            m_rows.insert(run.at, run.length, FileItem());
            for (int k = 0; k < run.length; ++k)
                m_rows[run.at + k] = next.at(run.at + k);
        }
        // Empty slots go in at the same place, so the rows behind keep the texts already made for
        // them.
        m_texts.insert(m_texts.begin() + run.at, size_t(run.length), std::nullopt);
        endInsertRows();
        ++m_counters.inserts;
    }
    refreshKeptRows(next);
    return true;
}

bool FolderListModel::tryRemove(const QList<FileItem>& next)
{
    // `next` must be `m_rows` with a few runs taken out.
    if (next.size() >= m_rows.size())
        return false;
    const std::optional<QList<Run>> runs = missingRuns(m_rows, next);
    if (!runs)
        return false;
    // Emptying the list is shown as one reset. reset() sends countChanged itself when needed, and
    // returning true keeps follow() from resetting a second time.
    if (next.isEmpty()) {
        reset(next);
        return true;
    }
    // From the last run backwards, so that each run's position still holds when it is removed.
    for (auto it = runs->crbegin(); it != runs->crend(); ++it) {
        beginRemoveRows({}, it->at, it->at + it->length - 1);
        m_rows.remove(it->at, it->length);
        m_texts.erase(m_texts.begin() + it->at, m_texts.begin() + it->at + it->length);
        endRemoveRows();
        ++m_counters.removes;
    }
    refreshKeptRows(next);
    return true;
}

void FolderListModel::refreshKeptRows(const QList<FileItem>& next)
{
    // After the inserts or removals the rows stand where `next` has them; kept rows whose number or
    // figures moved take their new values.
    QList<int> renumbered;
    for (int i = 0; i < next.size(); ++i) {
        // Relies on m_rows already having the length and path order of `next`, so that both can be
        // read at the same position.
        if (!(m_rows.at(i) == next.at(i))) {
            m_rows[i] = next.at(i);
            m_texts[size_t(i)].reset();
            renumbered.append(i);
        }
    }
    // An empty role list tells views that any role may have changed.
    emitRows(renumbered, {});
    Q_EMIT countChanged();
}

void FolderListModel::reset(const QList<FileItem>& next)
{
    // Has to be compared before m_rows is overwritten.
    const bool countChanges = next.size() != m_rows.size();
    beginResetModel();
    m_rows = next;
    m_texts.assign(size_t(next.size()), std::nullopt);
    endResetModel();
    ++m_counters.resets;
    if (countChanges)
        Q_EMIT countChanged();
}

void FolderListModel::followSelection()
{
    if (!m_browser)
        return;
    // Only rows whose state differs are signalled: going from {a, b} to {b, c} touches a and c and
    // leaves b alone.
    const QSet<QString>& now = m_browser->selected();
    const std::optional<QString>& focus = m_browser->selection();
    QSet<QString> touched;
    for (const QString& path : std::as_const(m_selected))
        if (!now.contains(path))
            touched.insert(path);
    for (const QString& path : now)
        if (!m_selected.contains(path))
            touched.insert(path);
    // A moved focus changes two rows, the one that loses it and the one that gains it.
    if (focus != m_focused) {
        if (m_focused)
            touched.insert(*m_focused);
        if (focus)
            touched.insert(*focus);
    }
    m_selected = now;
    m_focused = focus;
    QList<int> rows;
    // Selected paths that have no row, such as items a search hides, are dropped here.
    for (const QString& path : std::as_const(touched))
        if (const int row = rowOf(path); row >= 0)
            rows.append(row);
    // A set gives its paths in no useful order, and emitRows() joins neighbours only when the rows
    // ascend.
    std::sort(rows.begin(), rows.end());
    emitRows(rows, {SelectedRole, FocusedRole});
}

// Takes ascending rows without repeats: 2, 3, 4, 7 goes out as the ranges 2 to 4 and 7 to 7, and
// an empty list sends nothing.
void FolderListModel::emitRows(const QList<int>& rows, const QList<int>& roles)
{
    // Neighbouring rows go out as one range.
    int i = 0;
    while (i < rows.size()) {
        int last = i;
        while (last + 1 < rows.size() && rows.at(last + 1) == rows.at(last) + 1)
            ++last;
        Q_EMIT dataChanged(index(rows.at(i)), index(rows.at(last)), roles);
        i = last + 1;
    }
}

} // namespace qm

qm::Browser* qm::FolderListModel::browser() const
{
    return m_browser.data();
}

#include "moc_FolderListModel.cpp"
