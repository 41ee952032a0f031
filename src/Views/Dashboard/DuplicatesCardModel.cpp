/*
 * Supplies the duplicates card with its phase, texts, rows and geometry. Values are worked out
 * when they are read, from the shared scanner, review, scan stamp, freed store and storage index;
 * their signals are all passed on as changed(), upon which QML reads again. The tile's size, set
 * from outside, decides through DuplicateCardPlan how much the card shows. The live texts come
 * from the scanner and the review, the remembered ones from the stored stamp. A scan started here
 * goes through the review, which is synced at once.
 */
#include "DuplicatesCardModel.h"

#include "Core/CardArt/CardPicture.h"
#include "Core/DashboardGrid/DashboardActions.h"
#include "Core/DuplicateCard/DuplicateCardPlan.h"
#include "Core/Duplicates/DuplicateFreedStore.h"
#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Duplicates/DuplicateScanStamp.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"
#include "Core/Format/DateStamps.h"
#include "Core/Index/StorageScanner.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Views/Duplicates/DuplicateGroupsModel.h"
#include "Views/Duplicates/DuplicateScanProgressModel.h"
#include "Core/Time/DayIndex.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QTextLayout>
#include <QVariantMap>

namespace qm {

namespace {

// Translates in the card's own context. No number is passed, so "%n" stays in the text for
// countText to deal with.
QString duplicatesCardText(const char* text)
{
    return QCoreApplication::translate("DuplicatesCard", text);
}

QString duplicatesCardDay(double instant)
{
    return dayStamp(DayIndex::dateFromReference(instant));
}

// The day in the locale's short form without its year ("12/14", "14.12").
QString duplicatesCardDigitsDay(double instant)
{
    // The pattern takes out the year together with the separators beside it, whether it comes last
    // or first: "M/d/yy" becomes "M/d", "dd.MM.yyyy" becomes "dd.MM", and "yyyy-MM-dd" becomes
    // "MM-dd".
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression year(QStringLiteral("[^dM]*y+[^dM]*$|^y+[^dM]*"));
    format.remove(year);
    return locale.toString(DayIndex::dateFromReference(instant).toLocalTime().date(), format);
}

// A day that wraps only as a whole.
QString duplicatesCardWhole(QString text)
{
    // No-break spaces hold the day together, so a line can break before or after it but not
    // inside.
    return text.replace(QLatin1Char(' '), QChar(0x00A0));
}

// The picture is loaded once, at the first call, and only its size is kept. A missing picture is
// remembered as well and not looked for again.
const std::optional<QSizeF>& duplicatesCardArtSize()
{
    static const std::optional<QSizeF> size = []() -> std::optional<QSizeF> {
        const QImage art = CardPicture::load(QStringLiteral("duplicates-art"));
        return art.isNull() ? std::nullopt : std::optional<QSizeF>(QSizeF(art.size()));
    }();
    return size;
}

// Null while the index has no dashboard figures. The pointer reaches into the index's own data, so
// use it at once and don't store it: the data can change with the next derivedChanged.
const DuplicateFreshness* duplicatesCardFreshness()
{
    const auto& dashboard = StorageIndex::shared().derived().dashboard;
    return dashboard ? &dashboard->duplicateFreshness : nullptr;
}

} // namespace

DuplicatesCardModel::DuplicatesCardModel(QObject* parent) : QObject(parent)
{
    DuplicateScanner& scanner = DuplicateScanner::shared();
    DuplicateReview& review = DuplicateReview::shared();
    // These signals carry no detail to QML: whichever fires, the card reads its properties afresh.
    for (auto signal : {&DuplicateScanner::isRunningChanged, &DuplicateScanner::groupsChanged,
                        &DuplicateScanner::progressChanged, &DuplicateScanner::figuresChanged})
        connect(&scanner, signal, this, &DuplicatesCardModel::changed);
    // A finished scan: the review takes its groups in, which moves the card on from running.
    connect(&scanner, &DuplicateScanner::finishedAtChanged, this, [this] {
        // The sync has to come before the signal, so that whoever reads the card on changed()
        // finds the scan's groups already in the review.
        DuplicateReview::shared().sync(false, &DuplicateScanner::shared());
        Q_EMIT changed();
    });
    connect(&review, &DuplicateReview::rowsChanged, this, &DuplicatesCardModel::changed);
    connect(&DuplicateScanStampStore::shared(), &DuplicateScanStampStore::stampChanged, this, &DuplicatesCardModel::changed);
    connect(&DuplicateFreedStore::shared(), &DuplicateFreedStore::byDayChanged, this, &DuplicatesCardModel::changed);
    for (auto signal : {&StorageIndex::snapshotChanged, &StorageIndex::derivedChanged})
        connect(&StorageIndex::shared(), signal, this, &DuplicatesCardModel::changed);
    // Byte figures leave this class as finished text, so a change of units must make QML fetch
    // them again.
    connect(&AppSettings::shared(), &AppSettings::sizeUnitsChanged, this, &DuplicatesCardModel::changed);
    // The variant, the row count and the picture's place all follow from the tile's size, so a
    // resize counts as a change of the whole card.
    connect(this, &DuplicatesCardModel::tileSizeChanged, this, &DuplicatesCardModel::changed);
    // Shown: bring the review up to date without forcing a rebuild.
    review.sync(false, &scanner);
}

void DuplicatesCardModel::setTileSize(QSizeF size)
{
    // An unchanged size stays silent; otherwise each layout pass that sets the same size would
    // refresh the whole card.
    if (size == m_tileSize)
        return;
    m_tileSize = size;
    Q_EMIT tileSizeChanged();
}

TileVariant DuplicatesCardModel::variant() const { return resolveTileVariant(m_tileSize); }

QString DuplicatesCardModel::phase() const { return rawValue(phaseValue()); }

// Collects the state of scanner, stamp store and review afresh on each call; nothing is cached, so
// the phase can't lag behind them. The review's rows and the scanner's groups are passed
// separately because the two can differ, for instance between the end of a scan and the review's
// sync.
DuplicateCardPhase DuplicatesCardModel::phaseValue() const
{
    const DuplicateScanner& scanner = DuplicateScanner::shared();
    const DuplicateReview& review = DuplicateReview::shared();
    DuplicateCardPlan::PhaseInputs in;
    in.running = scanner.isRunning();
    in.finished = scanner.finishedAt().has_value();
    in.hasStamp = DuplicateScanStampStore::shared().hasStamp();
    in.reviewEmpty = review.rows().isEmpty();
    in.scannerGroupsEmpty = scanner.groups().isEmpty();
    in.reviewTookScan = review.liveScan(scanner).has_value();
    return DuplicateCardPlan::phase(in);
}

QString DuplicatesCardModel::eyebrow() const
{
    return DuplicateCardPlan::eyebrow(phaseValue());
}

// Without freshness figures the scan does not count as out of date, so the badge isn't claimed on
// no evidence.
bool DuplicatesCardModel::showsStale() const
{
    const DuplicateFreshness* freshness = duplicatesCardFreshness();
    return DuplicateCardPlan::showsStaleBadge(phaseValue(), freshness && freshness->isOutOfDate());
}

QString DuplicatesCardModel::staleHelp() const
{
    // The net difference in the number of files plus those touched since: 1000 files at the scan,
    // 990 now and 5 touched give 15. Without figures the count is 0.
    const DuplicateFreshness* f = duplicatesCardFreshness();
    return staleHelp(f ? std::abs(f->filesNow - f->filesAtScan) + f->touchedSince : 0);
}

QString DuplicatesCardModel::staleHelp(qint64 changed)
{
    return countText(changed, duplicatesCardText("%n file changed since the scan"),
                     duplicatesCardText("%n files changed since the scan"));
}

// The stage goes to QML as its enum's number, so reordering that enum changes what QML sees.
int DuplicatesCardModel::stage() const { return int(DuplicateScanner::shared().progress().stage); }
double DuplicatesCardModel::stageFraction() const { return DuplicateCardPlan::stageFraction(DuplicateScanner::shared().progress()); }
double DuplicatesCardModel::barFraction() const { return DuplicateCardPlan::barFraction(DuplicateScanner::shared().progress()); }
QString DuplicatesCardModel::stageMessage() const { return DuplicateCardPlan::stageMessage(DuplicateScanner::shared().progress().stage); }
QString DuplicatesCardModel::stageWord() const { return DuplicateCardPlan::stageWord(DuplicateScanner::shared().progress().stage); }

QString DuplicatesCardModel::counters() const
{
    const DuplicateProgress& p = DuplicateScanner::shared().progress();
    return counters(p.done, p.total, ByteFormat::string(p.bytesRead));
}

QString DuplicatesCardModel::counters(qint64 done, qint64 total, const QString& bytesRead)
{
    // The total picks between singular and plural, not the number done. Both placeholders are
    // filled in one call, so a percent sign in the first value can't be taken for the second
    // placeholder.
    return countText(total, duplicatesCardText("%1 of %n file · %2 read"), duplicatesCardText("%1 of %n files · %2 read"))
        .arg(QLocale().toString(done), bytesRead);
}

QString DuplicatesCardModel::currentName() const
{
    const auto& name = DuplicateScanner::shared().progress().currentName;
    // A single space takes the place of a missing or empty name, so the text is never empty.
    return name && !name->isEmpty() ? *name : QStringLiteral(" ");
}

int DuplicatesCardModel::groupsFound() const { return int(DuplicateScanner::shared().progress().groupsFound); }

QString DuplicatesCardModel::groupsLine() const { return DuplicateScanProgressModel::groupsLine(groupsFound()); }

QString DuplicatesCardModel::floorText() const
{
    return ByteFormat::string(DuplicateCardPlan::floorBytes(StorageScanner::storedDuplicateCandidateSize(),
                                                            StorageIndex::shared().snapshot().candidateFloor));
}

QString DuplicatesCardModel::cleanDetail() const
{
    const DuplicateScanner& scanner = DuplicateScanner::shared();
    // The sentence is joined from pieces: compared() ends with the size and the next piece opens
    // with its own space and "or more". That nothing is identical is said only if the scanner
    // itself found no groups; the shorter ending covers the case where it has some.
    QString text = compared(scanner.totalCandidates(), floorText())
                 + (scanner.groups().isEmpty()
                        ? duplicatesCardText(" or more. Nothing is byte-for-byte identical in the indexed folders.")
                        : duplicatesCardText(" or more, byte for byte."));
    // Without a finished scan the sentence about its day is left out.
    if (const auto at = scanner.finishedAt())
        text += QLatin1Char(' ') + duplicatesCardText("Last scanned %1.").arg(duplicatesCardDay(*at));
    return text;
}

QString DuplicatesCardModel::compared(qint64 candidates, const QString& floor)
{
    return countText(candidates, duplicatesCardText("Compared %n file of %1"), duplicatesCardText("Compared %n files of %1"))
        .arg(floor);
}

QString DuplicatesCardModel::figure() const { return ByteFormat::string(DuplicateReview::shared().reclaimable()); }

QString DuplicatesCardModel::stampText(qint64 bytes, qint64 groups, double finishedAt)
{
    return stampForms(bytes, groups, finishedAt).first();
}

// The same statement in three lengths, longest first: with the bytes, without them, and with the
// day in digits. fitLine() takes the first that fits, so the order matters, and stampText() relies
// on the first being the full one.
QStringList DuplicatesCardModel::stampForms(qint64 bytes, qint64 groups, double finishedAt)
{
    const QString count = countText(groups, duplicatesCardText("%n group"), duplicatesCardText("%n groups"));
    const QString day = duplicatesCardWhole(duplicatesCardDay(finishedAt));
    return {duplicatesCardText("%1 in %2 · last scanned %3").arg(ByteFormat::string(bytes), count, day),
            duplicatesCardText("%1 · last scanned %2").arg(count, day),
            duplicatesCardText("%1 · last scanned %2").arg(count, duplicatesCardWhole(duplicatesCardDigitsDay(finishedAt)))};
}

// Returns the first form that fits in `lines` lines of the given width. If none does, the last
// form is returned all the same, so the caller gets some text unless the list is empty. With one
// line allowed, a form that wraps to a second is dropped as soon as that second line is made.
QString DuplicatesCardModel::fitLine(const QStringList& forms, double width, const QFont& font, int lines)
{
    if (forms.isEmpty())
        return {};
    for (const QString& form : forms) {
        QTextLayout layout(form, font);
        QTextOption option;
        // Breaking only between words leaves an overlong word at its full width, which the width
        // test below depends on.
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        int count = 0;
        bool fits = true;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Setting the width decides how much text this line takes, so it must come before the
            // line is measured and before the next one is created.
            line.setLineWidth(width);
            // A word wider than the column runs past it: that form does not fit either.
            if (++count > lines || line.naturalTextWidth() > width + 0.5) {
                fits = false;
                break;
            }
        }
        layout.endLayout();
        if (fits)
            return form;
    }
    return forms.last();
}

// Built from the live review, and empty until a scan has finished or while the tile is small.
QStringList DuplicatesCardModel::stampForms() const
{
    const auto at = DuplicateScanner::shared().finishedAt();
    if (!at || variant() == TileVariant::small)
        return {};
    const DuplicateReview& review = DuplicateReview::shared();
    return stampForms(review.reclaimable(), review.rows().size(), *at);
}

// The same forms as stampForms(), but from the stored stamp, so they don't need the scanner to
// hold a finished scan.
QStringList DuplicatesCardModel::rememberedForms() const
{
    const auto& stamp = DuplicateScanStampStore::shared().stamp();
    if (!stamp || variant() == TileVariant::small)
        return {};
    return stampForms(stamp->reclaimable, stamp->groupCount, stamp->finishedAt);
}

QVariantList DuplicatesCardModel::rows() const
{
    QVariantList out;
    const QList<DuplicateRow>& all = DuplicateReview::shared().rows();
    // The tile's size limits the list, and so does the number of groups: room for four rows with
    // two groups gives two.
    for (qsizetype i = 0; i < std::min<qsizetype>(rowCount(), all.size()); ++i) {
        const DuplicateRow& row = all[i];
        // A group's path is that of its first copy; a group without copies gets an empty path.
        const QString first = row.copies.isEmpty() ? QString() : row.copies.first().entry.path;
        out.append(QVariantMap{
            {QStringLiteral("id"), row.id},
            {QStringLiteral("number"), int(i + 1)},
            {QStringLiteral("title"), row.name},
            {QStringLiteral("detail"), DuplicateGroupsModel::copiesEach(row.copies.size(), ByteFormat::string(row.bytes))},
            {QStringLiteral("value"), ByteFormat::string(row.reclaimable)},
            {QStringLiteral("path"), first},
        });
    }
    return out;
}

// This and the next two methods put the same question to the plan, so the number of rows, the
// freed chart and the figure's height belong to one layout.
int DuplicatesCardModel::rowCount() const
{
    return DuplicateCardPlan::found(variant(), DuplicateCardPlan::room(m_tileSize)).rowCount;
}

bool DuplicatesCardModel::showsFreed() const
{
    return DuplicateCardPlan::found(variant(), DuplicateCardPlan::room(m_tileSize)).showsFreed;
}

double DuplicatesCardModel::figureHeight() const
{
    return DuplicateCardPlan::found(variant(), DuplicateCardPlan::room(m_tileSize)).figureHeight;
}

QVariantList DuplicatesCardModel::freed() const
{
    const DuplicateFreedStore& store = DuplicateFreedStore::shared();
    // The moment is taken once and used for both the test and the day index, so midnight can't
    // fall between them.
    const QDateTime now = QDateTime::currentDateTime();
    QVariantList out;
    // An empty list means that nothing was freed in the 30 days, and QML gets no row of zeros to
    // draw.
    if (!store.hasFreed(30, now))
        return out;
    for (double v : DuplicateFreedStore::cumulative(store.byDay(), 30, DayIndex::index(now)))
        out.append(v);
    return out;
}

QString DuplicatesCardModel::reviewPill() const
{
    return reviewPill(DuplicateReview::shared().rows().size());
}

QString DuplicatesCardModel::reviewPill(qint64 groups)
{
    return countText(groups, duplicatesCardText("Review %n Group"), duplicatesCardText("Review %n Groups"));
}

// Empty without a stamp, as is asOf().
QString DuplicatesCardModel::rememberedFigure() const
{
    const auto& stamp = DuplicateScanStampStore::shared().stamp();
    return stamp ? ByteFormat::string(stamp->reclaimable) : QString();
}

QString DuplicatesCardModel::asOf() const
{
    const auto& stamp = DuplicateScanStampStore::shared().stamp();
    return stamp ? duplicatesCardText("As of %1").arg(duplicatesCardDay(stamp->finishedAt)) : QString();
}

QRectF DuplicatesCardModel::zone() const
{
    // Until the tile has a width, 560 takes its place, so the zone and the picture's rectangle can
    // be worked out from the start.
    const double width = m_tileSize.width() > 0 ? m_tileSize.width() : 560;
    return DuplicateCardPlan::zone(variant(), width);
}

QRectF DuplicatesCardModel::pictureRect() const { return DuplicateCardPlan::pictureRect(zone(), duplicatesCardArtSize()); }

bool DuplicatesCardModel::hasArt() const { return duplicatesCardArtSize().has_value(); }

double DuplicatesCardModel::textLimit() const
{
    // With no width known yet, the limit is made so large that it doesn't narrow the text.
    if (!(m_tileSize.width() > 0))
        return 100000;
    return DuplicateCardPlan::textLimit(variant(), m_tileSize.width(), duplicatesCardArtSize());
}

// Returns false, leaving the review as it is, if the scan did not start. Otherwise the review is
// synced with a forced rebuild, and changed() is emitted here so that the card moves on even if no
// other signal arrives.
bool DuplicatesCardModel::scan()
{
    if (!DuplicateReview::startScan(false))
        return false;
    DuplicateReview::shared().sync(true, &DuplicateScanner::shared());
    Q_EMIT changed();
    return true;
}

void DuplicatesCardModel::openReview() { DashboardActions::shared().openReview(); }

} // namespace qm

#include "moc_DuplicatesCardModel.cpp"
