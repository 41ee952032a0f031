/*
 * Backs the dashboard screen with what it shows and what it can be told to do. The getters read
 * the settings, the storage index and the duplicate services afresh on each call, and hold almost
 * nothing here, so the constructor's signal forwarding is what tells readers to ask again. The
 * kept state is the list of shown pieces, the range in days, the frame of the duplicates tile and
 * the newest jump token taken by any screen in the process. Requests to go to a piece are posted
 * to the shared DashboardJump and come back through takeJump() and go(), which scroll first and
 * light the piece afterwards. A finished duplicate scan's announcement takes its own path, through
 * a DuplicateReveal that calls back into this object.
 */
#include "DashboardScreenModel.h"

#include "DuplicateReveal.h"

#include "Core/Appearance/ContrastPreference.h"
#include "Core/Browser/Browser.h"
#include "Core/Dashboard/IndexReadiness.h"
#include "Core/DashboardGrid/DashboardCardMenu.h"
#include "Core/DashboardGrid/DashboardContents.h"
#include "Core/DashboardGrid/DashboardEdit.h"
#include "Core/DashboardGrid/DashboardJump.h"
#include "Core/DashboardGrid/DashboardStatus.h"
#include "Core/DashboardGrid/GridDesign.h"
#include "Core/DuplicateCard/DuplicateCardPlan.h"
#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

namespace qm {

namespace {

QString dashboardScreenText(const char* text)
{
    // No count is passed, so Qt leaves "%n" in the text untouched and countText() receives it
    // still in place.
    return QCoreApplication::translate("DashboardScreen", text);
}

// The newest jump token a screen has taken, process-wide: a new screen takes a newer one.
qint64 g_dashboardScreenTakenToken = 0;

} // namespace

// The order matters: the range is read and the signals are connected first, then the reveal is
// built, then the pieces are filled. Pending requests wait for the event loop, because nobody can
// be connected to this object's signals while it is still being constructed.
DashboardScreenModel::DashboardScreenModel(QObject* parent) : QObject(parent)
{
    AppSettings& settings = AppSettings::shared();
    StorageIndex& index = StorageIndex::shared();
    m_range = rawValue(settings.dashboardRange());
    connect(&settings, &AppSettings::dashboardCardsChanged, this, &DashboardScreenModel::refreshPieces);
    connect(&index, &StorageIndex::absentCardsChanged, this, &DashboardScreenModel::refreshPieces);
    // Reports only a range that differs from the held one. setRange() stores its value before
    // writing the setting, so its own change comes back equal here and rangeChanged is not sent
    // twice.
    connect(&settings, &AppSettings::dashboardRangeChanged, this, [this] {
        const int days = rawValue(AppSettings::shared().dashboardRange());
        if (days != m_range) {
            m_range = days;
            Q_EMIT rangeChanged();
        }
    });
    // The braced list compiles only while the listed signals share one member pointer type; a
    // signal with other parameters needs a connect of its own. snapshotChanged also stands in the
    // next list, so one new snapshot sends both scanChanged and diskChanged.
    for (auto signal : {&StorageIndex::isScanningChanged, &StorageIndex::firstScanChanged,
                        &StorageIndex::scanProgressChanged, &StorageIndex::scanningPathChanged,
                        &StorageIndex::lastIndexedChanged, &StorageIndex::snapshotChanged})
        connect(&index, signal, this, &DashboardScreenModel::scanChanged);
    for (auto signal : {&StorageIndex::volumesChanged, &StorageIndex::selectedVolumeChanged,
                        &StorageIndex::snapshotChanged, &StorageIndex::derivedChanged})
        connect(&index, signal, this, &DashboardScreenModel::diskChanged);
    // diskHelp() formats its sizes in the chosen units, so without this its text would keep the
    // old units after a switch.
    connect(&settings, &AppSettings::sizeUnitsChanged, this, &DashboardScreenModel::diskChanged);
    connect(&DuplicateScanner::shared(), &DuplicateScanner::isRunningChanged, this, &DashboardScreenModel::duplicatesChanged);
    // figures() and jumpSections() keep no copy of what they work out. Whatever feeds a figure
    // therefore has to send figuresChanged, or the shown numbers go stale until something else
    // changes.
    for (auto signal : {&StorageIndex::derivedChanged, &StorageIndex::absentCardsChanged, &StorageIndex::selectedVolumeChanged})
        connect(&index, signal, this, &DashboardScreenModel::figuresChanged);
    connect(&settings, &AppSettings::sizeUnitsChanged, this, &DashboardScreenModel::figuresChanged);
    connect(&settings, &AppSettings::dashboardRangeChanged, this, &DashboardScreenModel::figuresChanged);
    connect(&DuplicateReview::shared(), &DuplicateReview::rowsChanged, this, &DashboardScreenModel::figuresChanged);
    connect(&DashboardJump::shared(), &DashboardJump::tokenChanged, this, &DashboardScreenModel::takeJump);
    DuplicateReveal::Environment reveal;
    reveal.now = &DuplicateReveal::steadyNow;
    reveal.take = [this] {
        // The order of the two tests counts: a screen that takes no requests stops at the first
        // one and leaves the announcement untaken, so another screen can still have it.
        if (!m_takesRequests || !DuplicateReview::shared().takeScanAnnouncement())
            return false;
        // Brings the duplicates card up for the reveal through showTemporarily(), rather than
        // switching it on with setCard() as jumpTo() does.
        AppSettings::shared().showTemporarily(DashboardCard::duplicates);
        return true;
    };
    reveal.animate = [] { return AppSettings::shared().animationsEnabled() && !ContrastPreference::shared().reduceMotion(); };
    // Being among the pieces is not enough: the view must also have reported a frame with some
    // width through setDuplicatesFrame(). An empty frame counts as not ready.
    reveal.tileReady = [this] { return m_pieces.contains(QStringLiteral("duplicates")) && m_duplicatesFrame.width() > 0; };
    reveal.scroll = [this] { Q_EMIT scrollToPiece(QStringLiteral("duplicates")); };
    reveal.light = [] { DashboardSpotlight::shared().light(QStringLiteral("duplicates"), 1500); };
    m_reveal = new DuplicateReveal(std::move(reveal), this);
    connect(m_reveal, &DuplicateReveal::liftChanged, this, &DashboardScreenModel::liftChanged);
    connect(&DuplicateReview::shared(), &DuplicateReview::scanAnnounced, m_reveal, &DuplicateReveal::reveal);
    // The connections above only report later changes, so the first list has to be asked for here;
    // without this the pieces would stay empty until a card setting or the absent set changed.
    refreshPieces();
    // A request posted just before this screen was made is still honoured, once its grid exists; so is
    // a scan announced shortly before (from the tray panel, say), when it is under 5 s old.
    QTimer::singleShot(0, this, [this] {
        // With the taken token at 5, a waiting token of 5 was already handled by some screen and
        // is left alone, while 6 is new and is taken.
        if (DashboardJump::shared().token() > g_dashboardScreenTakenToken)
            takeJump();
        if (DuplicateReview::shared().scanAnnouncedAt())
            m_reveal->reveal();
    });
}

DashboardScreenModel::~DashboardScreenModel() = default;

// Rebuilds the whole list: the hero first, whatever the settings say, then the visible cards that
// are not absent, in the order the settings give. An unchanged list sends no signal, so the view
// is not made to rebuild for nothing.
void DashboardScreenModel::refreshPieces()
{
    const QSet<QString>& absent = StorageIndex::shared().absentCards();
    QStringList pieces{GridDesign::heroKey};
    for (DashboardCard card : AppSettings::shared().visibleCards())
        if (!absent.contains(rawValue(card)))
            pieces.append(rawValue(card));
    if (pieces == m_pieces)
        return;
    m_pieces = pieces;
    Q_EMIT piecesChanged();
}

// A day count that matches no known range, or the one already held, is ignored.
void DashboardScreenModel::setRange(int days)
{
    const auto range = dashRangeFromDays(days);
    if (!range || days == m_range)
        return;
    // Must come before the setting is written: the handler connected in the constructor compares
    // the setting with this value and would otherwise send rangeChanged as well.
    m_range = days;
    AppSettings::shared().setDashboardRange(*range);
    Q_EMIT rangeChanged();
}

bool DashboardScreenModel::isScanning() const { return StorageIndex::shared().isScanning(); }

bool DashboardScreenModel::firstScan() const { return StorageIndex::shared().firstScan(); }

QString DashboardScreenModel::scanCountText() const
{
    // Once the walk has ended (a first scan waits for its dashboard) the count is the index's own.
    const StorageIndex& index = StorageIndex::shared();
    const qint64 count = index.isScanning() ? index.scanProgress() : index.snapshot().totalFiles();
    return countText(count, dashboardScreenText("%n file found"), dashboardScreenText("%n files found"));
}

QString DashboardScreenModel::scanningPath() const { return StorageIndex::shared().scanningPath(); }

// Gives -1 when DashboardStatus has no fraction to offer, so callers must test for a negative
// value before drawing.
double DashboardScreenModel::reindexFraction() const
{
    const StorageIndex& index = StorageIndex::shared();
    const auto f = DashboardStatus::reindexFraction(index.scanProgress(), index.snapshot().totalFiles());
    return f ? DashboardStatus::drawnFraction(*f) : -1;
}

QString DashboardScreenModel::reindexHelp() const
{
    return isScanning() ? scanCountText() : dashboardScreenText("Updated %1").arg(lastIndexedLabel());
}

QString DashboardScreenModel::lastIndexedLabel() const { return StorageIndex::shared().lastIndexedLabel(); }

// Only the last part of each path is kept, "/home/a/Music" giving "Music", so two blocked folders
// of the same name appear as two equal entries.
QStringList DashboardScreenModel::blockedFolders() const
{
    QStringList names;
    for (const QString& path : StorageIndex::shared().blockedFolders())
        names.append(QFileInfo(path).fileName());
    return names;
}

// The detailed info may come without a name; the name in the volume's identity then stands in.
QString DashboardScreenModel::diskName() const
{
    const StorageIndex& index = StorageIndex::shared();
    const QString name = index.selectedInfo().name;
    return name.isEmpty() ? index.selectedVolume().name : name;
}

bool DashboardScreenModel::diskIsBoot() const { return StorageIndex::shared().selectedVolume().isBoot; }

QString DashboardScreenModel::diskFilesText() const
{
    const StorageIndex& index = StorageIndex::shared();
    const qint64 files = IndexReadiness::totals(index.snapshot(), index.selectedVolume()).files();
    return countText(files, dashboardScreenText("%n file indexed"), dashboardScreenText("%n files indexed"));
}

double DashboardScreenModel::diskUsed() const
{
    const VolumeInfo info = StorageIndex::shared().selectedInfo();
    return info.capacity().usedShare();
}

QString DashboardScreenModel::diskHelp() const
{
    const VolumeInfo info = StorageIndex::shared().selectedInfo();
    const SizeUnits units = AppSettings::shared().sizeUnits();
    return dashboardScreenText("%1 used of %2")
        .arg(ByteFormat::string(info.used(), units, ByteFormat::Zero::words),
             ByteFormat::string(info.total, units, ByteFormat::Zero::words));
}

// Whether a volume is enabled depends on the selected one too, so the rows hold only for the
// selection at the time of the call; selectVolume() applies the same rule again.
QVariantList DashboardScreenModel::volumeChoices() const
{
    const StorageIndex& index = StorageIndex::shared();
    const QString selected = index.selectedVolume().id;
    QVariantList out;
    for (const VolumeIdentity& v : DashboardStatus::volumeChoices(index.volumes()))
        out.append(QVariantMap{{"id", v.id},
                               {"title", DashboardStatus::volumeTitle(v)},
                               {"enabled", DashboardStatus::volumeChoosable(v, selected)},
                               {"checked", v.id == selected}});
    return out;
}

bool DashboardScreenModel::duplicatesBusy() const { return DuplicateScanner::shared().isRunning(); }

QVariantMap DashboardScreenModel::titles() const
{
    QVariantMap out;
    // Several entries can belong to one piece. Only the entry whose id is the piece's own key
    // counts, so the others cannot overwrite its title.
    for (const DashboardEntry& e : DashboardContents::allEntries())
        if (e.id == e.piece)
            out.insert(e.piece, e.title);
    return out;
}

QVariantMap DashboardScreenModel::symbols() const
{
    QVariantMap out;
    for (const QString& key : GridDesign::designedKeys())
        out.insert(key, GridDesign::symbol(key));
    return out;
}

QVariantMap DashboardScreenModel::figures() const
{
    // Gathered once before the loop, so all the figures of one call come from the same inputs.
    const DashboardFigureInputs inputs = DashboardFigureInputs::current();
    QVariantMap out;
    for (const DashboardEntry& e : DashboardContents::allEntries())
        if (e.id == e.piece)
            out.insert(e.piece, DashboardContents::figure(e, inputs));
    return out;
}

QVariantList DashboardScreenModel::jumpSections() const
{
    const DashboardFigureInputs inputs = DashboardFigureInputs::current();
    const QStringList on = AppSettings::shared().dashboardCards();
    QVariantList out;
    for (DashboardCategory category : DashboardContents::categories()) {
        QVariantList rows;
        for (const DashboardEntry& e : DashboardContents::entries(category)) {
            const bool hero = e.piece == GridDesign::heroKey;
            rows.append(QVariantMap{{"id", e.id},
                                    {"piece", e.piece},
                                    {"title", e.title},
                                    {"symbol", GridDesign::symbol(e.piece)},
                                    {"figure", DashboardContents::figure(e, inputs)},
                                    {"hidden", !hero && !on.contains(e.piece)},
                                    {"absent", !hero && inputs.absent.contains(e.piece)}});
        }
        out.append(QVariantMap{{"label", DashboardContents::label(category)},
                               {"symbol", DashboardContents::headerSymbol(category)},
                               {"hint", QStringLiteral("Ctrl+%1").arg(int(category) + 1)},
                               {"entries", rows}});
    }
    return out;
}

// Several entries may lead to the same piece, so it is the piece, not the entry, that is posted.
// An unknown id does nothing, and an absent card is neither switched on nor jumped to.
void DashboardScreenModel::jumpTo(const QString& entryId)
{
    for (const DashboardEntry& e : DashboardContents::allEntries()) {
        if (e.id != entryId)
            continue;
        if (e.piece != GridDesign::heroKey) {
            if (StorageIndex::shared().absentCards().contains(e.piece))
                return;
            const auto card = fromRaw<DashboardCard>(e.piece);
            // Switched on before the post, because go() looks for the piece among those shown when
            // the jump arrives.
            if (card && !AppSettings::shared().dashboardCards().contains(e.piece))
                AppSettings::shared().setCard(*card, true);
        }
        DashboardJump::shared().post(e.piece);
        return;
    }
}

// Unlike jumpTo(), this switches no card on: the target is picked from the cards that are on and
// the absent ones, and without a target nothing is posted.
void DashboardScreenModel::shortcut(int category)
{
    const auto c = DashboardContents::category(category);
    if (!c)
        return;
    const auto target = DashboardContents::shortcutTarget(*c, AppSettings::shared().dashboardCards(),
                                                          StorageIndex::shared().absentCards());
    if (target)
        DashboardJump::shared().post(*target);
}

void DashboardScreenModel::resetLayout()
{
    AppSettings::shared().setDashboardLayout({});
}

void DashboardScreenModel::reindex()
{
    StorageIndex::shared().rescanEverything(true);
}

void DashboardScreenModel::findDuplicates()
{
    DuplicateReview::startScan(true);
}

void DashboardScreenModel::back()
{
    Browser::shared().setShowStorage(false);
}

// The rule is tested again because the id comes from a list built earlier, and the volumes or the
// selection may have changed since.
void DashboardScreenModel::selectVolume(const QString& id)
{
    StorageIndex& index = StorageIndex::shared();
    for (const VolumeIdentity& v : index.volumes())
        if (v.id == id && DashboardStatus::volumeChoosable(v, index.selectedVolume().id))
            index.select(v);
}

QVariantList DashboardScreenModel::cardMenu(const QString& key) const
{
    QVariantList out;
    for (const CardMenuEntry& e : DashboardCardMenu::entries(key, DashboardEdit::shared().isEditing()))
        out.append(QVariantMap{{QStringLiteral("id"), e.id}, {QStringLiteral("title"), e.title},
                               {QStringLiteral("symbol"), e.symbol}, {QStringLiteral("separatorBefore"), e.separatorBefore}});
    return out;
}

// Acts on the volume selected when the action runs, not the one selected when cardMenu() built the
// entries.
void DashboardScreenModel::runCardAction(const QString& key, const QString& id)
{
    DashboardCardMenu::run(key, id, StorageIndex::shared().selectedVolume(), QDir::homePath());
}

QString DashboardScreenModel::lift() const { return m_reveal->lift(); }

// The reveal's readiness test reads this frame, so the view has to keep it current as the tile
// moves or is resized.
void DashboardScreenModel::setDuplicatesFrame(const QRectF& frame)
{
    if (frame == m_duplicatesFrame)
        return;
    m_duplicatesFrame = frame;
    Q_EMIT duplicatesFrameChanged();
}

void DashboardScreenModel::dismissLift() { m_reveal->dismiss(); }

QSizeF DashboardScreenModel::liftCardSize(QSizeF target) const { return DuplicateCardPlan::liftCardSize(target); }

double DashboardScreenModel::liftScale(double width, double cardWidth) const
{
    return DuplicateCardPlan::liftScale(width, cardWidth);
}

void DashboardScreenModel::takeJump()
{
    if (!m_takesRequests)
        return;
    const DashboardJump& jump = DashboardJump::shared();
    // Recorded before the jump and even when the piece is empty, so a screen made later does not
    // replay it. The maximum keeps the process-wide value from ever going back.
    g_dashboardScreenTakenToken = std::max(g_dashboardScreenTakenToken, jump.token());
    if (!jump.piece().isEmpty())
        go(jump.piece());
}

void DashboardScreenModel::go(const QString& piece)
{
    // The check is repeated here because jumps can be posted from elsewhere than jumpTo(). The
    // hero is exempt.
    if (piece != GridDesign::heroKey && StorageIndex::shared().absentCards().contains(piece))
        return;
    // A ready piece scrolls on the next turn of the event loop and is lit 320 ms later. One not
    // yet shown, or any piece while a tile is being dragged, waits 90 ms first and is lit at about
    // 410 ms. Readiness is not tested again after the wait.
    const bool ready = m_pieces.contains(piece) && DashboardEdit::shared().dragging().isEmpty();
    // Timers with this object as context: they end with the screen.
    QTimer::singleShot(ready ? 0 : 90, this, [this, piece] {
        Q_EMIT scrollToPiece(piece);
        QTimer::singleShot(320, this, [piece] { DashboardSpotlight::shared().light(piece, 600); });
    });
}

} // namespace qm

#include "moc_DashboardScreenModel.cpp"
