/*
 * Holds the rules and models behind three settings panes: which dashboard cards show, which
 * thresholds the storage analysis uses, and how artwork and scanning are tuned. Getters read the
 * shared settings object or the index at the moment they are called, and change signals from those
 * two tell the pane to read again. Writes go back through the settings object, after a value has
 * been held against the offered options or stepped within its range. The index may be missing, and
 * figures then fall back to zero or to words. The artwork's size arrives later, by a callback and
 * the model's mailbox.
 */
#include "AnalysisPanes.h"

#include "IndexPanes.h"

#include "Core/Dashboard/DashboardPublication.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Settings/IntelligenceThresholds.h"
#include "Core/Sources/SourceCoordinator.h"
#include "Core/Thumbnails/ThumbnailCache.h"
#include "Core/Thumbnails/ThumbnailStore.h"
#include "Platform/Mailbox.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <QSet>
#include <QVariantMap>

namespace qm {

namespace AnalysisPaneChoices {

// With the fixed order a, b, c and the stored list c, x, a, c, the first loop gives c, a (x names
// no card, the second c is already listed) and the second loop adds b, so the rows are c, a, b.
// Each card therefore has exactly one row, whatever the stored list holds.
QList<DashboardCard> orderedCards(const QStringList& dashboardCards)
{
    QList<DashboardCard> rows;
    QSet<DashboardCard> listed;
    for (const QString& raw : dashboardCards) {
        const auto card = fromRaw<DashboardCard>(raw);
        if (card && !listed.contains(*card)) {
            rows.append(*card);
            listed.insert(*card);
        }
    }
    for (DashboardCard card : allCases<DashboardCard>())
        if (!listed.contains(card))
            rows.append(card);
    return rows;
}

QStringList everyCard()
{
    QStringList all;
    for (DashboardCard card : allCases<DashboardCard>())
        all.append(rawValue(card));
    return all;
}

// Typing ".JPG, tar.gz;;png." gives jpg, tar.gz, png: full stops go from the ends of a piece only,
// so the inner one in tar.gz stays, and the empty piece between the two semicolons is dropped.
QStringList extensionList(const QString& text)
{
    QStringList list;
    QString piece;
    // Ends the piece being gathered. The two bounds move inward and stop where they meet, so a
    // piece of full stops alone comes out empty and is not added. The piece is cleared in either
    // case, or its text would run into the next one.
    const auto finish = [&] {
        qsizetype from = 0;
        qsizetype to = piece.size();
        while (from < to && (piece[from] == u'.' || piece[from] == u' '))
            ++from;
        while (to > from && (piece[to - 1] == u'.' || piece[to - 1] == u' '))
            --to;
        if (to > from)
            list.append(piece.mid(from, to - from).toLower());
        piece.clear();
    };
    for (QChar c : text) {
        if (c == u',' || c == u' ' || c == u';')
            finish();
        else
            piece.append(c);
    }
    // The last piece has no separator after it, so it has to be ended here; without this call
    // "jpg, png" would lose png.
    finish();
    return list;
}

QString extensionText(const QStringList& extensions) { return extensions.join(QStringLiteral(", ")); }

namespace {
// Keeps the plain number beside its label, so 30 with "%1 days" becomes the value 30 and the text
// "30 days". The settings store the value, never the text.
QList<Option> numbered(const QList<int>& values, const char* format)
{
    QList<Option> options;
    for (int value : values)
        options.append({value, QObject::tr(format).arg(value)});
    return options;
}
} // namespace

QList<Option> dashRanges()
{
    return {{7, QObject::tr("7 days")}, {30, QObject::tr("30 days")}, {90, QObject::tr("90 days")}, {365, QObject::tr("1 year")}};
}

QList<Option> staleYears() { return {{1, QObject::tr("1 year")}, {2, QObject::tr("2 years")}, {5, QObject::tr("5 years")}}; }
QList<Option> largeFileSizes() { return numbered(AppSettings::largeFileOptions, "%1 GB"); }
QList<Option> downloadAges() { return numbered(AppSettings::oldDownloadOptions, "%1 days"); }
QList<Option> recordingAges() { return numbered(AppSettings::screenRecordingOptions, "%1 days"); }

// Serves both to find the menu's row and to check that a value is offered at all. Callers that
// only check must test the optional itself, as they do here: the first option gives index 0, which
// still counts as found.
std::optional<int> chosenIndex(const QList<Option>& options, int stored)
{
    for (int i = 0; i < options.size(); ++i)
        if (options[i].value == stored)
            return i;
    return std::nullopt;
}

// The text is filled in two steps: countText takes the count and the two wordings, and the %1 left
// over then receives the bytes. The translation context is spelled out because a free function has
// no tr() of the model's class.
QString staleText(qint64 files, qint64 bytes)
{
    return countText(files, QCoreApplication::translate("IntelligencePaneModel", "Currently %n file, %1."),
                     QCoreApplication::translate("IntelligencePaneModel", "Currently %n files, %1."))
        .arg(ByteFormat::string(bytes));
}

// With the range 1 to 1024, 1020 moved by 10 stops at 1024. A stored 2000 stays at 2000 when moved
// up, and moved down by 10 it lands on 1024, since 1990 is still too high. Without the early
// returns, a press upward would pull 2000 down to 1024. A delta of zero leaves even an outside
// value alone.
int stepped(int value, int delta, int low, int high)
{
    if (delta > 0)
        return value >= high ? value : std::clamp(value + delta, low, high);
    if (delta < 0)
        return value <= low ? value : std::clamp(value + delta, low, high);
    return value;
}

int restMilliseconds(IndexIntensity intensity)
{
    switch (intensity) {
    case IndexIntensity::gentle: return 50;
    case IndexIntensity::balanced: return 25;
    case IndexIntensity::fast: return 5;
    }
    // Reached only by a value that is none of the three named cases; it rests as long as balanced
    // does.
    return 25;
}

} // namespace AnalysisPaneChoices

namespace {

namespace A = AnalysisPaneChoices;

// The map keys are the names the QML reads, so they must change together with the pane.
QVariantList analysisOptionList(const QList<A::Option>& options)
{
    QVariantList list;
    for (const A::Option& option : options)
        list.append(QVariantMap{{QStringLiteral("value"), option.value}, {QStringLiteral("label"), option.label}});
    return list;
}

QString analysisGrouped(qint64 count) { return QLocale().toString(count); }

// Null when there is no index or its derived data holds no dashboard yet; the publication is only
// asked once the dashboard is known to be there. The pointer is borrowed: callers use it within
// one getter and do not keep it.
const DashboardSnapshot* dashboardOf(const StorageIndex* index)
{
    return index && index->derived().dashboard ? &DashboardPublication::snapshotOf(index->derived()) : nullptr;
}

QVariantMap sourceFact(const QString& label, const QString& value, const QString& confidence, const QString& note,
                       const QString& help)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("confidence"), confidence},
            {QStringLiteral("note"), note}, {QStringLiteral("help"), help}};
}

} // namespace

// ---- Dashboard

DashboardPaneModel::DashboardPaneModel(QObject* parent) : QObject(parent)
{
    AppSettings& s = AppSettings::shared();
    connect(&s, &AppSettings::dashboardCardsChanged, this, &DashboardPaneModel::cardsChanged);
    // The rows' notes are worked out from the thresholds, so a changed threshold makes the rows
    // stale even when the cards stay the same.
    connect(&s, &AppSettings::thresholdsChanged, this, &DashboardPaneModel::cardsChanged);
    connect(&s, &AppSettings::dashboardRangeChanged, this, &DashboardPaneModel::rangeChanged);
}

// The stored list and the thresholds are read once, so all rows of one answer agree with each
// other. A card is on when the stored list names it; its place among the rows does not decide
// that.
QVariantList DashboardPaneModel::cards() const
{
    const AppSettings& s = AppSettings::shared();
    const QStringList stored = s.dashboardCards();
    const IntelligenceThresholds thresholds = s.thresholds();
    QVariantList list;
    for (DashboardCard card : A::orderedCards(stored))
        list.append(QVariantMap{{QStringLiteral("raw"), rawValue(card)},
                                {QStringLiteral("label"), label(card)},
                                {QStringLiteral("detail"), detail(card)},
                                {QStringLiteral("note"), presenceNote(card, thresholds).value_or(QString())},
                                {QStringLiteral("on"), stored.contains(rawValue(card))}});
    return list;
}

QVariantList DashboardPaneModel::ranges() const { return analysisOptionList(A::dashRanges()); }

// The range's enum value is its number of days, which is why it can be looked up among the options
// directly. A range that is not offered gives -1, no row.
int DashboardPaneModel::rangeIndex() const
{
    return A::chosenIndex(A::dashRanges(), int(AppSettings::shared().dashboardRange())).value_or(-1);
}

// A name that belongs to no card is ignored, so nothing is written for it.
void DashboardPaneModel::setCard(const QString& raw, bool on)
{
    if (const auto card = fromRaw<DashboardCard>(raw))
        AppSettings::shared().setCard(*card, on);
}

void DashboardPaneModel::showEveryCard() { AppSettings::shared().setDashboardCards(A::everyCard()); }

// The check has to come before the cast, because the cast would turn any number into a DashRange.
// 45, for example, is not offered and changes nothing.
void DashboardPaneModel::setRange(int days)
{
    if (A::chosenIndex(A::dashRanges(), days))
        AppSettings::shared().setDashboardRange(DashRange(days));
}

// ---- Storage Intelligence

IntelligencePaneModel::IntelligencePaneModel(QObject* parent)
    : QObject(parent)
    , m_index(StorageIndex::existing())
    , m_startText(A::extensionText(AppSettings::shared().duplicateExcludedExtensions()))
{
    AppSettings& s = AppSettings::shared();
    // One signal covers all of these settings. The switch for indexing is among them because the
    // footnote's wording depends on it.
    for (auto signal : {&AppSettings::duplicateMinimumMBChanged, &AppSettings::staleAfterYearsChanged,
                        &AppSettings::largeFileGBChanged, &AppSettings::oldDownloadDaysChanged,
                        &AppSettings::screenRecordingDaysChanged, &AppSettings::indexingEnabledChanged})
        connect(&s, signal, this, &IntelligencePaneModel::settingsChanged);
    // The units change how byte figures are written, not the figures, so having them read again is
    // enough.
    connect(&s, &AppSettings::sizeUnitsChanged, this, &IntelligencePaneModel::figuresChanged);
    // The index is looked up once, so a model made before there is an index shows empty figures
    // for its whole life. The QPointer turns null if the index is destroyed first, which is why
    // each getter tests it again.
    if (m_index) {
        for (auto signal : {&StorageIndex::snapshotChanged, &StorageIndex::derivedChanged, &StorageIndex::volumesChanged})
            connect(m_index, signal, this, &IntelligencePaneModel::figuresChanged);
    }
}

QString IntelligencePaneModel::minimumDetail() const
{
    return tr("%1 MB and larger.").arg(AppSettings::shared().duplicateMinimumMB());
}

QString IntelligencePaneModel::minimumLabel() const { return tr("%1 MB").arg(AppSettings::shared().duplicateMinimumMB()); }

QString IntelligencePaneModel::candidates() const
{
    // Every file the last walk collected at or above its floor (the records keep no count of them).
    return analysisGrouped(m_index ? m_index->snapshot().duplicateCandidateCount(0) : 0);
}

QVariantList IntelligencePaneModel::staleOptions() const { return analysisOptionList(A::staleYears()); }
QVariantList IntelligencePaneModel::largeOptions() const { return analysisOptionList(A::largeFileSizes()); }
QVariantList IntelligencePaneModel::downloadOptions() const { return analysisOptionList(A::downloadAges()); }
QVariantList IntelligencePaneModel::recordingOptions() const { return analysisOptionList(A::recordingAges()); }

// The keys are the same names that choose() accepts, so a menu can use one name both to read its
// row and to write its value.
QVariantMap IntelligencePaneModel::chosen() const
{
    const AppSettings& s = AppSettings::shared();
    return {{QStringLiteral("staleAfterYears"), A::chosenIndex(A::staleYears(), s.staleAfterYears()).value_or(-1)},
            {QStringLiteral("largeFileGB"), A::chosenIndex(A::largeFileSizes(), s.largeFileGB()).value_or(-1)},
            {QStringLiteral("oldDownloadDays"), A::chosenIndex(A::downloadAges(), s.oldDownloadDays()).value_or(-1)},
            {QStringLiteral("screenRecordingDays"), A::chosenIndex(A::recordingAges(), s.screenRecordingDays()).value_or(-1)}};
}

// Without a dashboard a default CategoryStat stands in, so the sentence is still formed.
QString IntelligencePaneModel::staleDetail() const
{
    const DashboardSnapshot* dashboard = dashboardOf(m_index);
    const CategoryStat stale = dashboard ? dashboard->stale : CategoryStat{};
    return A::staleText(stale.count, stale.bytes);
}

QString IntelligencePaneModel::sourcesFootnote() const
{
    if (!AppSettings::shared().indexingEnabled())
        return tr("Indexing is off, so these figures are not refreshed.");
    return tr("What Quillmoor measured beyond the index: build output it could rebuild, the Trash on each disk, and when large files were last opened. Every figure says where it came from.");
}

// The rows come in a fixed order: build output, one Trash row for each mounted volume, then the
// last-opened dates. The dashboard is fetched once at the top, so the rows describe the same
// snapshot.
QVariantList IntelligencePaneModel::sources() const
{
    const DashboardSnapshot* dashboard = dashboardOf(m_index);
    const auto bytes = [](qint64 n) { return ByteFormat::string(n); };
    QVariantList list;
    const RebuildableSummary rebuildable = dashboard ? dashboard->rebuildableSummary : RebuildableSummary{};
    list.append(sourceFact(tr("Rebuildable build output"),
                           tr("%1 in %2 folders").arg(bytes(rebuildable.total.bytes)).arg(rebuildable.folders.size()),
                           QStringLiteral("exact"), tr("Summed by the last scan"),
                           tr("Safe to delete — the tool builds it again on the next build. Quillmoor never does this for you.")));
    if (m_index) {
        for (const VolumeIdentity& volume : m_index->volumes()) {
            if (!volume.isMounted)
                continue;
            const QString label = tr("Trash on %1").arg(volume.name);
            // A volume the dashboard has no entry for gets a plain row and is left here, so the
            // lookup below is sure to find one.
            if (!dashboard || !dashboard->trashByVolume.contains(volume.id)) {
                list.append(sourceFact(label, tr("Not measured yet"), QString(), QString(), QString()));
                continue;
            }
            const auto reading = dashboard->trashByVolume.constFind(volume.id);
            // An entry may exist without a figure. Its summary then supplies the words, and the
            // row carries neither a confidence nor the path it was read from.
            const bool measured = reading->stat.has_value();
            list.append(sourceFact(label, reading->summary(bytes), measured ? QStringLiteral("exact") : QString(),
                                   measured ? tr("Read from %1").arg(reading->path) : QString(), QString()));
        }
    }
    const LastUsedCoverage coverage = dashboard ? dashboard->lastUsedCoverage : LastUsedCoverage{};
    // No candidates is taken as not measured, which avoids a line saying "0 of 0 files".
    const QString lastOpened = coverage.candidates != 0
                                   ? tr("Known for %1 of %2 files over %3")
                                         .arg(analysisGrouped(coverage.checked), analysisGrouped(coverage.candidates), bytes(coverage.minimumBytes))
                                   : tr("Not measured yet");
    list.append(sourceFact(tr("Last-opened dates"), lastOpened, QStringLiteral("observed"),
                           tr("From access times and the desktop's recent files"), QString()));
    return list;
}

// Held within 1 to 1024 MB. At either end the stepped value equals the stored one and nothing is
// written, so a press there does not run the setting's side effects.
void IntelligencePaneModel::stepMinimum(int delta)
{
    AppSettings& s = AppSettings::shared();
    const int next = A::stepped(s.duplicateMinimumMB(), delta, 1, 1024);
    if (next != s.duplicateMinimumMB())
        s.setDuplicateMinimumMB(next);
}

// The lists are compared, not the text, so typing "JPG;png" over a stored jpg, png writes nothing.
// The field's starting line is read once when the model is made and does not follow what is stored
// here.
void IntelligencePaneModel::commitExtensions(const QString& text)
{
    AppSettings& s = AppSettings::shared();
    const QStringList list = A::extensionList(text);
    if (list != s.duplicateExcludedExtensions())
        s.setDuplicateExcludedExtensions(list);
}

// Both the name and the value must fit. A known name with a value its menu lacks, such as 3 for
// staleAfterYears, fails its own test and then the other names, so nothing is written.
void IntelligencePaneModel::choose(const QString& setting, int value)
{
    AppSettings& s = AppSettings::shared();
    if (setting == QLatin1String("staleAfterYears") && A::chosenIndex(A::staleYears(), value))
        s.setStaleAfterYears(value);
    else if (setting == QLatin1String("largeFileGB") && A::chosenIndex(A::largeFileSizes(), value))
        s.setLargeFileGB(value);
    else if (setting == QLatin1String("oldDownloadDays") && A::chosenIndex(A::downloadAges(), value))
        s.setOldDownloadDays(value);
    else if (setting == QLatin1String("screenRecordingDays") && A::chosenIndex(A::recordingAges(), value))
        s.setScreenRecordingDays(value);
}

// grown() gives no list when the choice adds nothing new, and the setting is then left unwritten.
void IntelligencePaneModel::addFolders(const QStringList& chosen)
{
    AppSettings& s = AppSettings::shared();
    if (const auto list = IndexPaneChoices::grown(s.duplicateExcludedFolders(), chosen))
        s.setDuplicateExcludedFolders(*list);
}

// The path must be spelled as it is stored, because entries are compared letter for letter.
void IntelligencePaneModel::removeFolder(const QString& path)
{
    AppSettings& s = AppSettings::shared();
    s.setDuplicateExcludedFolders(IndexPaneChoices::without(s.duplicateExcludedFolders(), path));
}

// Does nothing when the index has no coordinator.
void IntelligencePaneModel::clearLastOpened()
{
    if (SourceCoordinator* sources = SourceCoordinator::ofIndex())
        sources->clearLastUsed();
}

// ---- Performance

PerformancePaneModel::PerformancePaneModel(QObject* parent)
    : QObject(parent), m_index(StorageIndex::existing()), m_mailbox(std::make_shared<Mailbox>(this))
{
    if (m_index) {
        for (auto signal : {&StorageIndex::isScanningChanged, &StorageIndex::saved, &StorageIndex::snapshotChanged})
            connect(m_index, signal, this, &PerformancePaneModel::indexChanged);
    }
    AppSettings& s = AppSettings::shared();
    // The intensity's label and the rest time are announced by indexChanged too, although they
    // come from the settings and not from the index.
    connect(&s, &AppSettings::indexIntensityChanged, this, &PerformancePaneModel::indexChanged);
    connect(&s, &AppSettings::sizeUnitsChanged, this, &PerformancePaneModel::keptChanged);
    // Comes last because the answer is delivered through the mailbox and announced by keptChanged;
    // until then the size stays at -1.
    measure();
}

// Closed before the members go, because work handed to the mailbox holds a bare pointer to this
// model.
PerformancePaneModel::~PerformancePaneModel() { m_mailbox->close(); }

void PerformancePaneModel::measure()
{
    // The store sums its folder on its own worker, after whatever it was asked to do before.
    std::weak_ptr<Mailbox> mailbox = m_mailbox;
    // The callback itself touches no member: it only hands the number on, and m_kept is set inside
    // the posted step. The mailbox is held weakly, so a slow measurement does not keep it alive
    // after the model is gone.
    ThumbnailCache::shared().diskStore().size([this, mailbox](qint64 bytes) {
        if (auto box = mailbox.lock())
            box->post([this, bytes] {
                m_kept = bytes;
                Q_EMIT keptChanged();
            });
    });
}

// Any negative size means no answer has come yet. Zero is a real size and is shown as one.
QString PerformancePaneModel::keptDetail() const
{
    if (m_kept < 0)
        return tr("Measuring…");
    return tr("%1 on disk in ~/.cache/Quillmoor.").arg(ByteFormat::string(m_kept, currentSizeUnits(), ByteFormat::Zero::digits));
}

QString PerformancePaneModel::intensity() const { return label(AppSettings::shared().indexIntensity()); }

QString PerformancePaneModel::rest() const
{
    return QStringLiteral("%1 ms").arg(A::restMilliseconds(AppSettings::shared().indexIntensity()));
}

QString PerformancePaneModel::indexFileSize() const { return ByteFormat::string(m_index ? m_index->storeSizeOnDisk() : 0); }

QString PerformancePaneModel::scanning() const { return m_index && m_index->isScanning() ? tr("Yes") : tr("No"); }

// Held within 1 to 12, and written only when the number really changes, as stepMinimum does.
void PerformancePaneModel::stepConcurrency(int delta)
{
    AppSettings& s = AppSettings::shared();
    const int next = A::stepped(s.thumbnailConcurrency(), delta, 1, 12);
    if (next != s.thumbnailConcurrency())
        s.setThumbnailConcurrency(next);
}

void PerformancePaneModel::clearKept()
{
    // Zero at once; measured again once the emptying ended, so what could not be removed shows.
    std::weak_ptr<Mailbox> mailbox = m_mailbox;
    // The new measurement is asked for from the posted step, not from the callback, because
    // measure() uses the model and the model may be gone by then. The emptying itself does not
    // depend on the pane staying open.
    ThumbnailCache::shared().diskStore().empty([this, mailbox] {
        if (auto box = mailbox.lock())
            box->post([this] { measure(); });
    });
    // Set to 0 and not to -1, so the pane shows an emptied store and does not go back to
    // "Measuring…".
    m_kept = 0;
    Q_EMIT keptChanged();
}

} // namespace qm

#include "moc_AnalysisPanes.cpp"
