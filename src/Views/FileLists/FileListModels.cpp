/*
 * Supplies the reclaim, largest-files and treemap cards and the file-list and empty-Trash sheets
 * with values from the index's current dashboard snapshot. The cards hold view state such as size,
 * variant and focus and look the snapshot up when asked, so passing derivedChanged on as changed
 * is enough to refresh them. Core helpers decide fit, wording and navigation, and the models pack
 * the answers into QVariantMaps. The file-list sheet instead has a loader build its list, then
 * passes it to setList(). User actions leave through shared services such as DashboardActions and
 * TrashEmptying.
 */
#include "FileListModels.h"

#include "Core/DashboardGrid/DashboardActions.h"
#include "Core/Duplicates/DuplicateReview.h"
#include "Core/FileLists/FileListLoader.h"
#include "Core/FileLists/HealthLists.h"
#include "Core/FileLists/LargestFilesCard.h"
#include "Core/Index/StorageScanner.h"
#include "Core/FileLists/ReclaimCard.h"
#include "Core/FileLists/ReclaimLists.h"
#include "Core/FileLists/TreemapNavigation.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"
#include "Core/Format/ChartFormat.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Tiles/TilePieceRules.h"
#include "Core/Trash/TrashEmptying.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QVariantMap>

namespace qm {

namespace {

// Puts the texts of the different models under one translation context, "FileListModels", instead
// of one context per class.
QString fileListModelsText(const char* text)
{
    return QCoreApplication::translate("FileListModels", text);
}

// Before the first snapshot exists this answers the empty one, so callers need no null check. The
// reference is meant for use within one call; work that runs later, as in reload(), holds the
// shared_ptr instead.
const DashboardSnapshot& fileListModelsSnapshot()
{
    const auto& snapshot = StorageIndex::shared().derived().dashboard;
    return snapshot ? *snapshot : DashboardSnapshot::empty();
}

// Also handed to the core helpers as their byte formatter, so the sizes inside their sentences
// read like those in the rows.
QString fileListModelsBytes(qint64 bytes)
{
    return ByteFormat::string(bytes);
}

// `path` with the home folder written "~".
QString fileListModelsTilde(const QString& path)
{
    // The added slash keeps a sibling from matching: with home /home/u, "/home/u/Music" becomes
    // "~/Music" while "/home/u2" stays as it is.
    const QString home = QDir::homePath();
    if (path == home || path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

// How to build a health or kind list by its identifier ("health.huge", "kind.image") of `snapshot` on
// the pool: the inputs read here on the main thread, the build itself pure; none for an unknown
// identifier.
std::optional<FileListLoader::Make> fileListModelsHealthMake(const QString& id, std::shared_ptr<const DashboardSnapshot> snapshot)
{
    // "kind.image" has its dot at 4, which gives the family "kind" and the raw value "image". An
    // identifier without a dot gives -1 and is turned away below, whatever the two lookups answer.
    const qsizetype dot = id.indexOf(QLatin1Char('.'));
    const QStringView family = QStringView(id).left(dot), raw = QStringView(id).mid(dot + 1);
    const auto target = family == u"health" ? HealthLists::targetFromRawValue(raw) : std::nullopt;
    const auto kind = family == u"kind" ? FileKind::fromRawValue(raw) : std::nullopt;
    if (dot < 0 || (!target && !kind))
        return std::nullopt;
    HealthLists::Inputs inputs;
    inputs.configuration = IndexScope::Configuration::stored();
    inputs.candidateSize = StorageScanner::storedDuplicateCandidateSize();
    inputs.candidateFloor = StorageIndex::shared().snapshot().candidateFloor;
    inputs.format = fileListModelsBytes;
    // The captured shared_ptr keeps the snapshot alive while the build runs, even if the index has
    // moved on to a newer one. One family can match only one prefix, so either target or kind is
    // set here, not both.
    return [snapshot = std::move(snapshot), inputs, target, kind](const CancelToken&) {
        const DashboardSnapshot& s = snapshot ? *snapshot : DashboardSnapshot::empty();
        return target ? HealthLists::list(*target, s, inputs) : HealthLists::kindList(*kind, s, inputs);
    };
}

TileVariant fileListModelsVariant(const QString& raw)
{
    // An unknown variant text is treated as large.
    return tileVariantFromRaw(raw).value_or(TileVariant::large);
}

} // namespace

// --- the card

ReclaimCardModel::ReclaimCardModel(QObject* parent) : QObject(parent)
{
    // The signals form a chain: derivedChanged raises changed, and changed raises fitChanged and
    // rowsChanged. A new height enters lower down, in setMainHeight(), and does not raise changed.
    connect(this, &ReclaimCardModel::changed, this, &ReclaimCardModel::fitChanged);
    connect(this, &ReclaimCardModel::changed, this, &ReclaimCardModel::rowsChanged);
    connect(&StorageIndex::shared(), &StorageIndex::derivedChanged, this, &ReclaimCardModel::changed);
}

void ReclaimCardModel::setVariant(const QString& variant)
{
    if (m_variant == variant)
        return;
    m_variant = variant;
    Q_EMIT changed();
}

void ReclaimCardModel::setMainHeight(double height)
{
    if (m_mainHeight == height)
        return;
    // Taken before the height changes, to compare afterwards. The height affects rows() only
    // through the number of rows, so a resize that keeps the number sends fitChanged alone and the
    // row list is not rebuilt.
    const int shown = rowsShown();
    m_mainHeight = height;
    Q_EMIT fitChanged();
    if (rowsShown() != shown)
        Q_EMIT rowsChanged();
}

int ReclaimCardModel::rowsShown() const
{
    // rows() and rowHeight() call fit() with the same arguments. The three have to stay in step,
    // or the height would belong to another number of rows than the one listed.
    const ReclaimableSnapshot& snapshot = fileListModelsSnapshot().reclaimable;
    const ReclaimCard::RowSettings settings = ReclaimCard::rowSettings(snapshot, fileListModelsVariant(m_variant));
    return ReclaimCard::fit(m_mainHeight, settings.minHeight, settings.maxHeight, settings.cap, int(settings.offered.size()))
        .shown;
}

QString ReclaimCardModel::figure() const
{
    return ReclaimCard::figure(fileListModelsSnapshot().reclaimable, fileListModelsBytes);
}

bool ReclaimCardModel::emptyState() const
{
    return ReclaimCard::isEmptyState(fileListModelsSnapshot().reclaimable);
}

QString ReclaimCardModel::emptyText() const
{
    return ReclaimCard::emptyLine(fileListModelsSnapshot().reclaimable);
}

QString ReclaimCardModel::confidence() const
{
    const ReclaimableSnapshot& snapshot = fileListModelsSnapshot().reclaimable;
    // The card names a confidence only when it has something to qualify: there are rows, the
    // weakest of them is not exact, and the variant is not small.
    if (snapshot.rows.isEmpty() || snapshot.weakest == Confidence::exact || m_variant == QLatin1String("small"))
        return {};
    return Provenance::confidenceName(snapshot.weakest);
}

QVariantList ReclaimCardModel::rows() const
{
    const ReclaimableSnapshot& snapshot = fileListModelsSnapshot().reclaimable;
    const ReclaimCard::RowSettings settings = ReclaimCard::rowSettings(snapshot, fileListModelsVariant(m_variant));
    // A cap of 0 means that this variant lists no rows; in the empty state emptyText() speaks
    // instead.
    if (settings.cap == 0 || emptyState())
        return {};
    const ReclaimCard::Fit fit = ReclaimCard::fit(m_mainHeight, settings.minHeight, settings.maxHeight, settings.cap,
                                                  int(settings.offered.size()));
    const std::optional<ReclaimCategory> largest = ReclaimCard::largest(snapshot);
    QVariantList out;
    // The smaller number guards the index into `offered`: a fit of 5 with 3 rows offered stops
    // after the third.
    for (int i = 0; i < std::min<int>(fit.shown, int(settings.offered.size())); ++i) {
        const ReclaimRow& row = settings.offered[i];
        // `largest` is optional. When it is empty it compares unequal to any category, so no row
        // is drawn as the largest.
        const ReclaimCard::RowFace face = ReclaimCard::face(row, largest == row.category, settings.compact,
                                                            settings.narrow, fileListModelsBytes);
        // Numbers count from 1; narrow rows carry -1 in their place. A missing detail becomes an
        // empty string, so each map has the same keys.
        out.append(QVariantMap{
            {QStringLiteral("category"), ReclaimCategories::rawValue(row.category)},
            {QStringLiteral("number"), settings.narrow ? -1 : i + 1},
            {QStringLiteral("title"), face.title},
            {QStringLiteral("value"), face.value},
            {QStringLiteral("detail"), face.detail.value_or(QString())},
            {QStringLiteral("pill"), face.pill},
            {QStringLiteral("lit"), face.lit},
            {QStringLiteral("pressable"), face.pressable},
            {QStringLiteral("opacity"), face.opacity},
            {QStringLiteral("symbol"), ReclaimCard::symbol(row.category)},
            {QStringLiteral("confidence"), face.showsConfidence ? Provenance::confidenceName(row.confidence) : QString()},
            {QStringLiteral("help"), face.help},
        });
    }
    return out;
}

double ReclaimCardModel::rowHeight() const
{
    const ReclaimableSnapshot& snapshot = fileListModelsSnapshot().reclaimable;
    const ReclaimCard::RowSettings settings = ReclaimCard::rowSettings(snapshot, fileListModelsVariant(m_variant));
    return ReclaimCard::fit(m_mainHeight, settings.minHeight, settings.maxHeight, settings.cap,
                            int(settings.offered.size()))
        .rowHeight;
}

QString ReclaimCardModel::sideTitle() const
{
    // Asks the same helper as sideItems(), so the title names the category whose items are listed.
    // Without such a category the title is empty and the list has no entries.
    const auto row = ReclaimCard::largestWithItems(fileListModelsSnapshot().reclaimable);
    return row ? ReclaimCard::label(row->category).toUpper() : QString();
}

QVariantList ReclaimCardModel::sideItems() const
{
    const auto row = ReclaimCard::largestWithItems(fileListModelsSnapshot().reclaimable);
    QVariantList out;
    if (!row)
        return out;
    // At most four items: 6 give 4, and 2 give 2.
    for (int i = 0; i < std::min<int>(4, int(row->items.size())); ++i) {
        const ReclaimItem& item = row->items[i];
        // The detail is the name of the parent folder alone: /data/cache/x.bin gets the title
        // "x.bin" and the detail "cache".
        const QFileInfo info(item.path);
        out.append(QVariantMap{
            {QStringLiteral("path"), item.path},
            {QStringLiteral("title"), info.fileName()},
            {QStringLiteral("detail"), QFileInfo(info.path()).fileName()},
            {QStringLiteral("value"), fileListModelsBytes(item.bytes)},
            {QStringLiteral("isFolder"), item.isFolder},
            {QStringLiteral("confidence"), Provenance::confidenceName(item.confidence)},
        });
    }
    return out;
}

double ReclaimCardModel::glowHeight() const
{
    const DashboardSnapshot& snapshot = fileListModelsSnapshot();
    return ReclaimCard::glowHeight(snapshot.reclaimable.total.bytes, snapshot.onDisk);
}

double ReclaimCardModel::rimStrength() const
{
    return ReclaimCard::rimStrength(fileListModelsSnapshot().reclaimable);
}

double ReclaimCardModel::strength() const
{
    const CategoryStat& total = fileListModelsSnapshot().reclaimable.total;
    // Either figure is enough for full strength: 3 items of 0 bytes give 1.0, and only an empty
    // total drops to 0.35.
    return total.bytes > 0 || total.count > 0 ? 1.0 : 0.35;
}

// True leaves the press to the caller, which happens for a known category other than duplicates.
// Duplicates are dealt with here, by opening the review when it has rows and by scanning
// otherwise. That case and an unknown category both answer false.
bool ReclaimCardModel::press(const QString& category)
{
    const auto which = ReclaimCategories::fromRawValue(category);
    if (!which)
        return false;
    if (*which != ReclaimCategory::duplicates)
        return true;
    if (!DuplicateReview::shared().rows().isEmpty())
        DashboardActions::shared().openReview();
    else
        scan();
    return false;
}

void ReclaimCardModel::scan()
{
    // The review is synchronised only when startScan() reports success; a refused start leaves it
    // as it was.
    if (DuplicateReview::startScan(true))
        DuplicateReview::shared().sync(true);
}

QString ReclaimCardModel::blockedFoldersHelp()
{
    const QStringList blocked = StorageIndex::shared().blockedFolders();
    QStringList names;
    for (const QString& path : blocked)
        names.append(QDir::toNativeSeparators(path));
    // The sentence needs a subject even when the index names no folder, hence the general wording.
    // Two blocked folders /a and /b read "/a, /b".
    const QString folders = names.isEmpty() ? fileListModelsText("Some folders") : names.join(QStringLiteral(", "));
    return fileListModelsText("%1 could not be read: this user has no permission to open them. Give your user read "
                              "access to them (their owner can change it in the folder's properties, or with chmod), "
                              "then rescan from the dashboard.")
        .arg(folders);
}

// --- the largest files card

LargestFilesCardModel::LargestFilesCardModel(QObject* parent) : QObject(parent)
{
    // The same chain as in the reclaim card: new data raises changed, which raises fitChanged and
    // rowsChanged, while the setters raise the last two directly.
    connect(&StorageIndex::shared(), &StorageIndex::derivedChanged, this, &LargestFilesCardModel::changed);
    connect(this, &LargestFilesCardModel::changed, this, &LargestFilesCardModel::fitChanged);
    connect(this, &LargestFilesCardModel::changed, this, &LargestFilesCardModel::rowsChanged);
}

std::pair<int, bool> LargestFilesCardModel::rowsShown() const
{
    const LargestFilesFigure& figure = fileListModelsSnapshot().largestFilesFigure;
    const LargestFilesCard::RowFit fit = LargestFilesCard::fit(m_size.width(), m_size.height(), m_variant == QLatin1String("wide"),
                                                                figure.concentration.has_value(), int(figure.files.size()));
    // Both values count when the setters compare before and after. Going from 5 rows without
    // buttons to 5 rows with them has to send rowsChanged, because rows() fills the "buttons"
    // entry from the flag.
    return {fit.shown, fit.buttons};
}

void LargestFilesCardModel::setVariant(const QString& variant)
{
    if (m_variant == variant)
        return;
    const auto shown = rowsShown();
    m_variant = variant;
    Q_EMIT fitChanged();
    if (rowsShown() != shown)
        Q_EMIT rowsChanged();
}

void LargestFilesCardModel::setMainSize(QSizeF size)
{
    if (m_size == size)
        return;
    const auto shown = rowsShown();
    m_size = size;
    Q_EMIT fitChanged();
    if (rowsShown() != shown)
        Q_EMIT rowsChanged();
}

bool LargestFilesCardModel::hasFiles() const
{
    return !fileListModelsSnapshot().largestFilesFigure.files.isEmpty();
}

QString LargestFilesCardModel::figure() const
{
    const auto& files = fileListModelsSnapshot().largestFilesFigure.files;
    // The figure and caption() both take the first entry, so the size and the name belong to the
    // same file.
    return files.isEmpty() ? QString() : fileListModelsBytes(files.first().entry.bytes);
}

QString LargestFilesCardModel::caption() const
{
    const auto& files = fileListModelsSnapshot().largestFilesFigure.files;
    return files.isEmpty() ? QString() : QFileInfo(files.first().entry.path).fileName();
}

QString LargestFilesCardModel::confidence() const
{
    const LargestFilesFigure& figure = fileListModelsSnapshot().largestFilesFigure;
    return figure.files.isEmpty() ? QString() : Provenance::confidenceName(figure.confidence);
}

QVariantList LargestFilesCardModel::rows() const
{
    const LargestFilesFigure& figure = fileListModelsSnapshot().largestFilesFigure;
    if (figure.files.isEmpty())
        return {};
    const LargestFilesCard::RowFit fit = LargestFilesCard::fit(m_size.width(), m_size.height(), m_variant == QLatin1String("wide"),
                                                                figure.concentration.has_value(), int(figure.files.size()));
    QVariantList out;
    for (int i = 0; i < fit.shown; ++i) {
        const LargestFile& file = figure.files[i];
        // "actions" is filled for each row, "buttons" only when the fit allows them; the flag
        // passed to LargestFilesCard::actions() tells the two requests apart.
        out.append(QVariantMap{
            {QStringLiteral("path"), file.entry.path},
            {QStringLiteral("number"), i + 1},
            {QStringLiteral("title"), QFileInfo(file.entry.path).fileName()},
            {QStringLiteral("detail"), LargestFilesCard::detail(file)},
            {QStringLiteral("value"), fileListModelsBytes(file.entry.bytes)},
            {QStringLiteral("kind"), file.entry.kind},
            {QStringLiteral("actions"), LargestFilesCard::actions(file, false)},
            {QStringLiteral("buttons"), fit.buttons ? LargestFilesCard::actions(file, true) : QStringList()},
        });
    }
    return out;
}

double LargestFilesCardModel::rowHeight() const
{
    const LargestFilesFigure& figure = fileListModelsSnapshot().largestFilesFigure;
    return LargestFilesCard::fit(m_size.width(), m_size.height(), m_variant == QLatin1String("wide"),
                                 figure.concentration.has_value(), int(figure.files.size()))
        .rowHeight;
}

double LargestFilesCardModel::rowWidth() const
{
    // The wide variant gives its rows 58% of the width: 500 becomes 290. Other variants use all of
    // it.
    return m_variant == QLatin1String("wide") ? 0.58 * m_size.width() : m_size.width();
}

QString LargestFilesCardModel::concentration() const
{
    // The concentration is optional. Without it this text and the help are empty and share() is 0,
    // so the three agree on whether there is anything to show.
    const LargestFilesFigure& figure = fileListModelsSnapshot().largestFilesFigure;
    return figure.concentration ? LargestFilesCard::concentrationSentence(*figure.concentration, fileListModelsBytes)
                                : QString();
}

QString LargestFilesCardModel::concentrationHelp() const
{
    const LargestFilesFigure& figure = fileListModelsSnapshot().largestFilesFigure;
    return figure.concentration
               ? LargestFilesCard::concentrationHelp(*figure.concentration, figure.floor, fileListModelsBytes)
               : QString();
}

double LargestFilesCardModel::share() const
{
    const auto& concentration = fileListModelsSnapshot().largestFilesFigure.concentration;
    return concentration ? concentration->share : 0;
}

// The names do not map one to one: "show" calls reveal(), while "reveal" calls
// revealInFileManager(). An unknown action does nothing. These strings have to match the ones the
// view sends.
void LargestFilesCardModel::act(const QString& path, const QString& action)
{
    if (action == QLatin1String("show"))
        DashboardActions::shared().reveal(path);
    else if (action == QLatin1String("reveal"))
        DashboardActions::shared().revealInFileManager(path);
    else if (action == QLatin1String("preview"))
        DashboardActions::shared().preview(path);
    else if (action == QLatin1String("trash"))
        DashboardActions::shared().trash({path});
}

// --- the treemap card

TreemapCardModel::TreemapCardModel(QObject* parent) : QObject(parent)
{
    connect(&StorageIndex::shared(), &StorageIndex::derivedChanged, this, &TreemapCardModel::changed);
}

void TreemapCardModel::setPlotSize(QSizeF size)
{
    if (m_size == size)
        return;
    m_size = size;
    Q_EMIT changed();
}

void TreemapCardModel::setSideHeight(double height)
{
    if (m_sideHeight == height)
        return;
    m_sideHeight = height;
    Q_EMIT changed();
}

QString TreemapCardModel::path() const
{
    // m_focus is looked up in the current snapshot on each read, so after a new scan the same
    // focus shows the new figures without any update here.
    const FolderNode& node = TreemapNavigation::current(fileListModelsSnapshot().treemap, m_focus);
    return fileListModelsTilde(node.path) + QStringLiteral(" \u00B7 ") + fileListModelsBytes(node.bytes);
}

bool TreemapCardModel::canGoUp() const
{
    const TreemapData& data = fileListModelsSnapshot().treemap;
    return TreemapNavigation::canGoUp(data, TreemapNavigation::current(data, m_focus));
}

bool TreemapCardModel::hasChildren() const
{
    return !TreemapNavigation::current(fileListModelsSnapshot().treemap, m_focus).children.isEmpty();
}

QString TreemapCardModel::placeholderTitle() const
{
    const FolderNode& node = TreemapNavigation::current(fileListModelsSnapshot().treemap, m_focus);
    // Files without subfolders and a folder with no files yet are told apart by node.files.
    // placeholderText() tests the same field, so title and text stay a pair.
    return node.files != 0 ? fileListModelsText("No subfolders here") : fileListModelsText("Not indexed yet");
}

QString TreemapCardModel::placeholderText() const
{
    const FolderNode& node = TreemapNavigation::current(fileListModelsSnapshot().treemap, m_focus);
    // The test uses `files`, the sentence counts `directFiles`. The folder name goes in last,
    // after countText(), so a name that happens to contain "%n" is left as it is.
    if (node.files != 0)
        return countText(node.directFiles, fileListModelsText("%1 holds %n file and no subfolders."),
                         fileListModelsText("%1 holds %n files and no subfolders."))
            .arg(node.name);
    return fileListModelsText("The map is drawn from the index once the first scan has finished.");
}

QVariantList TreemapCardModel::blocks() const
{
    const FolderNode& node = TreemapNavigation::current(fileListModelsSnapshot().treemap, m_focus);
    const TreemapNavigation::Level level = TreemapNavigation::level(node, m_size);
    // Starting at 1 keeps the division below defined when the folders shown all have 0 bytes;
    // their share is then 0.
    qint64 largest = 1;
    for (const FolderNode& folder : level.shown)
        largest = std::max(largest, folder.bytes);
    QVariantList out;
    for (qsizetype i = 0; i < level.shown.size(); ++i) {
        const FolderNode& folder = level.shown[i];
        const QRectF r = level.rects[i];
        // "share" is measured against the largest block, "levelShare" against the whole level. In
        // a level of 100 bytes, blocks of 60 and 30 get shares of 1.0 and 0.5 but level shares of
        // 0.6 and 0.3.
        const double share = double(folder.bytes) / double(largest);
        // Text appears by the size of the block: 100 by 30 is labelled, since it passes 62 and 26,
        // but shows no size, which needs a height above 40. "large" also asks for a share of 1, so
        // only the biggest block, or one equal to it, can have it.
        out.append(QVariantMap{
            {QStringLiteral("path"), folder.path},
            {QStringLiteral("name"), folder.name},
            {QStringLiteral("size"), fileListModelsBytes(folder.bytes)},
            {QStringLiteral("files"), folder.files},
            {QStringLiteral("share"), share},
            {QStringLiteral("levelShare"), node.bytes >= 1 ? double(folder.bytes) / double(node.bytes) : 0.0},
            {QStringLiteral("subfolders"), int(folder.children.size())},
            {QStringLiteral("merged"), folder.isMerged},
            {QStringLiteral("rect"), r},
            {QStringLiteral("labelled"), r.width() > 62 && r.height() > 26},
            {QStringLiteral("showsSize"), r.height() > 40},
            {QStringLiteral("large"), share >= 1 && r.width() > 200 && r.height() > 130},
        });
    }
    return out;
}

QVariantList TreemapCardModel::side() const
{
    const FolderNode& node = TreemapNavigation::current(fileListModelsSnapshot().treemap, m_focus);
    const QList<FolderNode> folders = TreemapNavigation::folders(node);
    // The first folder stands for the largest, which relies on folders() putting the biggest
    // first; in another order shares could pass 1. The floor of 1.0 keeps the division defined for
    // empty folders.
    const double largest = folders.isEmpty() ? 1.0 : std::max<double>(1.0, double(folders.first().bytes));
    QVariantList out;
    for (qsizetype i = 0; i < std::min<qsizetype>(TreemapNavigation::sideRows(m_sideHeight), folders.size()); ++i)
        out.append(QVariantMap{
            {QStringLiteral("path"), folders[i].path},
            {QStringLiteral("name"), folders[i].name},
            {QStringLiteral("size"), fileListModelsBytes(folders[i].bytes)},
            {QStringLiteral("share"), double(folders[i].bytes) / largest},
        });
    return out;
}

QVariantList TreemapCardModel::miniBar(double width) const
{
    const FolderNode& node = TreemapNavigation::current(fileListModelsSnapshot().treemap, m_focus);
    const QList<FolderNode> folders = TreemapNavigation::folders(node).mid(0, 6);
    QList<qint64> bytes;
    for (const FolderNode& folder : folders)
        bytes.append(folder.bytes);
    const QList<TreemapNavigation::MiniSegment> segments = TreemapNavigation::miniSegments(bytes, width);
    QVariantList out;
    // Segment i is matched with folder i by position. `bytes` is therefore filled in the order of
    // `folders`, and neither list may be sorted or filtered on its own.
    for (qsizetype i = 0; i < segments.size(); ++i)
        out.append(QVariantMap{{QStringLiteral("path"), folders[i].path},
                               {QStringLiteral("width"), segments[i].width},
                               {QStringLiteral("opacity"), segments[i].opacity}});
    return out;
}

QVariantList TreemapCardModel::otherFolders() const
{
    QVariantList out;
    // m_other is a copy of the merged block that open() stored, not a place in the snapshot, so
    // the open list keeps its entries when a newer snapshot arrives.
    if (!m_other)
        return out;
    for (const FolderNode& folder : TreemapNavigation::folders(*m_other))
        out.append(QVariantMap{
            {QStringLiteral("path"), folder.path},
            {QStringLiteral("name"), folder.name},
            {QStringLiteral("files"), countText(folder.files, fileListModelsText("%n file"), fileListModelsText("%n files"))},
            {QStringLiteral("size"), fileListModelsBytes(folder.bytes)},
        });
    return out;
}

QString TreemapCardModel::otherTitle() const
{
    return m_other ? m_other->name : QString();
}

QString TreemapCardModel::otherNote() const
{
    if (!m_other)
        return {};
    return fileListModelsText("Folders under %1 of this level, gathered into one block.")
        .arg(ChartFormat::wholePercent(fileListModelsSnapshot().thresholds.treemapMergeShare));
}

// Looks only at the direct children of the focused folder and answers null for other paths. The
// pointer leads into the snapshot, so it is for immediate use and must not be stored.
const FolderNode* TreemapCardModel::child(const QString& path) const
{
    const FolderNode& node = TreemapNavigation::current(fileListModelsSnapshot().treemap, m_focus);
    for (const FolderNode& folder : node.children)
        if (folder.path == path)
            return &folder;
    return nullptr;
}

void TreemapCardModel::open(const QString& path)
{
    const FolderNode* folder = child(path);
    if (!folder)
        return;
    // A real folder without children has no level to show on the map, so it is opened through
    // DashboardActions and the focus stays. A merged block goes on to descend() even when its
    // children are empty.
    if (!folder->isMerged && folder->children.isEmpty()) {
        DashboardActions::shared().open(path);
        return;
    }
    const TreemapNavigation::Descent descent = TreemapNavigation::descend(fileListModelsSnapshot().treemap, *folder);
    // The node is copied because `folder` points into a snapshot that the index may replace while
    // the list is open. In this branch the focus does not move; the list lies over the current
    // level.
    if (descent.opensList)
        m_other = *folder;
    else
        m_focus = descent.focus;
    Q_EMIT changed();
}

void TreemapCardModel::back()
{
    const TreemapData& data = fileListModelsSnapshot().treemap;
    // At the top there is no target, so nothing changes and no signal is sent.
    if (const auto up = TreemapNavigation::upTarget(data, TreemapNavigation::current(data, m_focus))) {
        m_focus = up;
        Q_EMIT changed();
    }
}

void TreemapCardModel::pick(const QString& path)
{
    if (!m_other)
        return;
    const FolderNode* picked = nullptr;
    for (const FolderNode& folder : m_other->children)
        if (folder.path == path)
            picked = &folder;
    if (!picked)
        return;
    // Copied because `picked` points into m_other, which the next line destroys. The reset also
    // comes before changed(), so a popup that closes in response finds the list gone and
    // closeList() returns early.
    const FolderNode chosen = *picked;
    m_other.reset();
    // As in open(), a folder without children opens through DashboardActions; one with children
    // becomes the new focus.
    if (chosen.children.isEmpty())
        DashboardActions::shared().open(chosen.path);
    else
        m_focus = TreemapNavigation::descend(fileListModelsSnapshot().treemap, chosen).focus;
    Q_EMIT changed();
}

// The list's popup calls this when it closes, also when a pick has already closed the list: no
// change then, and no signal (a signal there re-entered the popup's visible binding, a loop).
void TreemapCardModel::closeList()
{
    if (!m_other)
        return;
    m_other.reset();
    Q_EMIT changed();
}

// --- the file-list sheet

FileListSheetModel::FileListSheetModel(QObject* parent)
    : FileListSheet(FileOperationQueue::shared(), ReclaimLists::shared(), parent), m_loader(ReclaimLists::shared())
{
    // setList() comes before the signal, so whoever reads rows() on listChanged gets the new list.
    connect(&m_loader, &FileListLoader::loaded, this, [this](const FilteredFileList& list) {
        setList(list);
        Q_EMIT listChanged();
    });
    connect(&m_loader, &FileListLoader::loadingChanged, this, &FileListSheetModel::loadingChanged);
    // A newer snapshot gives a newer list; the sheet keeps its ticks, gone paths and outcome.
    connect(&StorageIndex::shared(), &StorageIndex::derivedChanged, this, &FileListSheetModel::reload);
}

void FileListSheetModel::setCategory(const QString& category)
{
    if (m_category == category)
        return;
    m_category = category;
    reload();
}

void FileListSheetModel::setListId(const QString& id)
{
    if (m_listId == id)
        return;
    m_listId = id;
    reload();
}

// The list is built on the pool (or taken from the cache); a reload before it comes back drops it.
void FileListSheetModel::reload()
{
    std::shared_ptr<const DashboardSnapshot> snapshot = StorageIndex::shared().derived().dashboard;
    const DashboardSnapshot& shown = snapshot ? *snapshot : DashboardSnapshot::empty();
    ReclaimLists& lists = ReclaimLists::shared();
    // Placed ahead of both branches, so the check against this snapshot is made for health and
    // kind lists as well as for categories.
    lists.forgetHiddenIfStale(shown);
    // A list id takes precedence over a category, whichever was set last. An id that is not
    // recognised starts no load, and the category is not tried in its place.
    if (!m_listId.isEmpty()) {
        auto make = fileListModelsHealthMake(m_listId, snapshot);
        if (make)
            m_loader.load(ReclaimLists::key(m_listId, shown), std::move(*make));
        return;
    }
    const auto which = ReclaimCategories::fromRawValue(m_category);
    if (!which)
        return;
    m_loader.load(ReclaimLists::key(*which, shown), [snapshot, which = *which](const CancelToken&) {
        // The reference is made anew from the captured shared_ptr. Capturing `shown` would not
        // keep the snapshot alive until the build runs.
        const DashboardSnapshot& s = snapshot ? *snapshot : DashboardSnapshot::empty();
        return ReclaimLists::make(s.reclaimable.row(which), s, fileListModelsBytes);
    });
}

QVariantList FileListSheetModel::rows() const
{
    QVariantList out;
    for (const FilteredFile& item : items()) {
        const QFileInfo info(item.path);
        // A file /home/u/Music/a.flac shows "~/Music" for home /home/u, followed by a dot and the
        // detail if the item has one.
        QString parent = fileListModelsTilde(info.path());
        if (item.detail)
            parent += QStringLiteral(" \u00B7 ") + *item.detail;
        // "marked" is the tick at the moment of this call; the map does not follow later changes,
        // so the rows have to be read again after a tick.
        out.append(QVariantMap{
            {QStringLiteral("path"), item.path},
            {QStringLiteral("name"), info.fileName()},
            {QStringLiteral("where"), parent},
            {QStringLiteral("trailing"), item.trailing},
            {QStringLiteral("isFolder"), item.isFolder},
            {QStringLiteral("marked"), isMarked(item.path)},
        });
    }
    return out;
}

bool FileListSheetModel::show(const QString& path)
{
    // The item may have gone since the list was built. False tells the caller that nothing was
    // shown; preview() answers in the same way.
    if (!FileOperationQueue::itemExists(path))
        return false;
    if (QFileInfo(path).isDir())
        DashboardActions::shared().open(path);
    else
        DashboardActions::shared().reveal(path);
    return true;
}

bool FileListSheetModel::preview(const QString& path)
{
    if (!FileOperationQueue::itemExists(path))
        return false;
    DashboardActions::shared().preview(path);
    return true;
}

void FileListSheetModel::revealInFileManager(const QString& path)
{
    DashboardActions::shared().revealInFileManager(path);
}

// --- the empty-the-Trash sheet

EmptyTrashSheetModel::EmptyTrashSheetModel(QObject* parent) : QObject(parent)
{
    TrashEmptying& service = TrashEmptying::shared();
    connect(&service, &TrashEmptying::isEmptyingChanged, this, &EmptyTrashSheetModel::changed);
    connect(&service, &TrashEmptying::lastChanged, this, &EmptyTrashSheetModel::changed);
    connect(&StorageIndex::shared(), &StorageIndex::derivedChanged, this, &EmptyTrashSheetModel::changed);
    // A result is shown only in the sheet that ran the emptying.
    service.clearLast();
}

EmptyTrashSheetModel::~EmptyTrashSheetModel()
{
    // The result is held by the shared service and would outlast this sheet, making state() say
    // "result" for a sheet that had emptied nothing.
    TrashEmptying::shared().clearLast();
}

QString EmptyTrashSheetModel::state() const
{
    // The order decides when several hold: a finished result comes before a running emptying, and
    // both before the question. The question is thus visible only while the service has neither.
    const TrashEmptying& service = TrashEmptying::shared();
    if (service.last())
        return QStringLiteral("result");
    if (service.isEmptying())
        return QStringLiteral("emptying");
    return m_confirming ? QStringLiteral("confirming") : QStringLiteral("idle");
}

QString EmptyTrashSheetModel::sizeText() const
{
    return fileListModelsBytes(fileListModelsSnapshot().reclaimable.row(ReclaimCategory::trash).stat.bytes);
}

QString EmptyTrashSheetModel::countText() const
{
    // The qualifier is needed: inside this class the member countText() hides the free function of
    // the same name.
    return qm::countText(fileListModelsSnapshot().reclaimable.row(ReclaimCategory::trash).stat.count,
                     fileListModelsText("%n item in the Trash"), fileListModelsText("%n items in the Trash"));
}

bool EmptyTrashSheetModel::canEmpty() const
{
    // Tests the count and not the bytes, so a Trash that holds only empty files can still be
    // emptied.
    return fileListModelsSnapshot().reclaimable.row(ReclaimCategory::trash).stat.count > 0;
}

QString EmptyTrashSheetModel::question() const
{
    // Once ask() has its answer, the question uses those contents instead of the snapshot's
    // figures, which date from the last index update. Until then the snapshot's Trash row fills
    // in.
    if (m_fresh)
        return m_fresh->question(fileListModelsBytes);
    const CategoryStat stat = fileListModelsSnapshot().reclaimable.row(ReclaimCategory::trash).stat;
    return TrashContents{stat.count, stat.bytes, TrashContents::Knowledge::exact, {}}.question(fileListModelsBytes);
}

QString EmptyTrashSheetModel::headline() const
{
    const auto& last = TrashEmptying::shared().last();
    if (!last)
        return {};
    // Decided by the number of items, not by the bytes: removing two empty files still counts as
    // something removed.
    if (last->removed < 1)
        return fileListModelsText("Nothing was removed");
    return fileListModelsText("Freed %1").arg(fileListModelsBytes(last->bytesFreed));
}

QStringList EmptyTrashSheetModel::resultLines() const
{
    const auto& last = TrashEmptying::shared().last();
    QStringList out;
    if (!last)
        return out;
    if (last->removed >= 1)
        out.append(qm::countText(last->removed, fileListModelsText("%n item removed from the Trash."),
                             fileListModelsText("%n items removed from the Trash.")));
    // A refusal for the whole folder replaces the line on single failures. Without it, 3 removed
    // and 2 failed items give two lines, one for each number.
    if (last->denied)
        out.append(fileListModelsText("Quillmoor was not allowed into the Trash folder. Check that your user owns it "
                                      "and may write to it, then try again."));
    else if (!last->failures.isEmpty())
        out.append(qm::countText(last->failures.size(),
                             fileListModelsText("%n item could not be removed \u2014 it may be locked or in use."),
                             fileListModelsText("%n items could not be removed \u2014 they may be locked or in use.")));
    return out;
}

void EmptyTrashSheetModel::ask()
{
    // Copied, not referenced, so that the request does not depend on a snapshot that may be
    // replaced in the meantime.
    const VolumeIdentity volume = fileListModelsSnapshot().volume;
    QPointer<EmptyTrashSheetModel> self(this);
    TrashEmptying::shared().contentsNow(volume, [self](TrashContents contents) {
        // The sheet may have been closed before the contents were counted; the QPointer is then
        // null and the answer is dropped.
        if (!self)
            return;
        self->m_fresh = std::move(contents);
        // Set only once the contents are stored, so that the question opens with the fresh figures
        // and not with the snapshot's.
        self->m_confirming = true;
        Q_EMIT self->changed();
    });
}

void EmptyTrashSheetModel::cancel()
{
    m_confirming = false;
    // Dropped so that a later question does not quote this count.
    m_fresh.reset();
    Q_EMIT changed();
}

void EmptyTrashSheetModel::confirm()
{
    // The question is closed before empty() runs, because the service's signals lead to changed()
    // and a getter read from inside that call should not find it still open. `asked` saves the
    // contents the user agreed to before m_fresh is reset; it is empty when no count was taken.
    m_confirming = false;
    const std::optional<TrashContents> asked = m_fresh;
    m_fresh.reset();
    TrashEmptying::shared().empty(fileListModelsSnapshot().volume, asked);
    Q_EMIT changed();
}

void EmptyTrashSheetModel::openTrash()
{
    DashboardActions::shared().openTrash(fileListModelsSnapshot().volume);
}

} // namespace qm

#include "moc_FileListModels.cpp"
