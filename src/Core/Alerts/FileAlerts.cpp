/*
 * Turns a dashboard snapshot into notices. evaluate() passes over snapshots that are not built or
 * not of the boot volume, runs the switched-on rules on the rest and saves the alert memory once
 * if a rule changed it; the looks at the Desktop and the Trash follow and do their own saving. The
 * rules share the process-wide memory, where a moment is kept either for an alert kind ("said:")
 * or for one file or folder ("large:", "growth:"). arm() makes an alert count from now on, and
 * duplicatesMeasured() compares with a figure kept under its own key in the same store.
 */
#include "Core/Alerts/FileAlerts.h"

#include "Core/Alerts/AlertEnvironment.h"
#include "Core/Alerts/FileAlertsLooks.h"
#include "Core/Alerts/JobAlerts.h"
#include "Core/Format/CountText.h"
#include "Core/Format/ByteFormat.h"
#include "Core/History/HistoryStore.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Time/DayIndex.h"
#include "Platform/Defaults.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace qm {

namespace {

constexpr qint64 fileAlertsMB = 1'000'000;
constexpr qint64 fileAlertsGB = 1'000'000'000;
constexpr double fileAlertsWeek = 604'800;
constexpr double fileAlertsTwoWeeks = 1'209'600;

QString FileAlertsText(const char* text)
{
    return QCoreApplication::translate("FileAlerts", text);
}

double fileAlertsUnix(const QDateTime& t)
{
    return double(t.toMSecsSinceEpoch()) / 1000.0;
}

// Seconds since 2001, the index's dates.
double fileAlertsReference(const QDateTime& t)
{
    return fileAlertsUnix(t) - double(DayIndex::referenceEpochUnix);
}

QString fileAlertsSize(qint64 bytes)
{
    return ByteFormat::string(bytes);
}

// The pass over one snapshot: each rule answers whether it changed the memory.
class FileAlertPass {
public:
    // Both figures for the present come from the one `now`, so the rules of a pass judge the same
    // moment. The snapshot and the settings are held by reference and have to outlive the pass.
    FileAlertPass(const DashboardSnapshot& s, const QDateTime& now)
        : m_s(s), m_settings(AppSettings::shared()), m_now(fileAlertsUnix(now)), m_reference(fileAlertsReference(now))
    {
    }

    bool run()
    {
        // The results are joined with |=, which makes the call on its right even when `changed` is
        // already true, so a rule that fires does not keep the later ones from running.
        bool changed = false;
        if (m_settings.alertLargeFile())
            changed |= largeFiles();
        if (m_settings.alertFastGrowth())
            changed |= fastGrowth();
        if (m_settings.alertOldDownloads())
            changed |= rowAlert(ReclaimCategory::oldDownloads, m_settings.alertOldDownloadsGB(), FileAlerts::Kind::oldDownloads,
                                fileAlertsTwoWeeks, "Old downloads are piling up", "%1 in Downloads has not been touched for a long time.");
        if (m_settings.alertFullTrash())
            changed |= rowAlert(ReclaimCategory::trash, m_settings.alertFullTrashGB(), FileAlerts::Kind::fullTrash, fileAlertsWeek,
                                "The Trash is getting full", "%1 is waiting to be emptied.");
        if (m_settings.alertNotOpened())
            changed |= notOpened();
        if (m_settings.alertInstallers())
            changed |= rowAlert(ReclaimCategory::installers, m_settings.alertInstallersGB(), FileAlerts::Kind::installers,
                                fileAlertsTwoWeeks, "Installers are taking up space",
                                "Installers (.dmg, .pkg) and archives for apps you already have take %1.");
        if (m_settings.alertCategoryGrowth())
            changed |= categoryGrowth();
        if (m_settings.alertDiskFaster())
            changed |= diskFaster();
        if (m_settings.alertWeekly())
            changed |= weekly();
        return changed;
    }

private:
    AlertMemory& memory() { return FileAlerts::memory(); }

    bool due(FileAlerts::Kind kind, double window) { return memory().sayIfDue(kind, window, m_now); }

    // Every sizable file of the volume by arrival, not only the few largest: a new file above the
    // threshold is announced even when forty larger ones exist.
    bool largeFiles()
    {
        // Without an arming moment, files that were on the disk long before would have nothing to
        // be measured against. The first pass therefore records the moment, returns true so that
        // it is saved, and announces nothing.
        const auto armed = memory().value(QStringLiteral("armed:large"));
        if (!armed) {
            memory().set(QStringLiteral("armed:large"), m_now);
            return true;
        }
        const qint64 threshold = FileAlerts::thresholdBytes(m_settings.alertLargeFileMB(), fileAlertsMB);
        // The memory counts from 1970 and the arrivals from the index's reference date, so the
        // armed moment is shifted before the two are compared.
        const double armedReference = *armed - double(DayIndex::referenceEpochUnix);
        QStringList lines;
        for (const FileEntry& e : m_s.sizableByBytes) {
            // Relies on the entries running from largest to smallest: the first one below the
            // threshold ends the walk.
            if (e.bytes < threshold)
                break;
            // A file counts if it arrived after the arming, less than 259200 s (3 days) ago, and
            // its path has not been announced. As the key is the path, a newer file of the same
            // name and place stays quiet while that key is kept.
            if (!(e.arrived > armedReference) || !(m_reference - e.arrived < 259'200)
                || memory().contains(QStringLiteral("large:") + e.path))
                continue;
            memory().set(QStringLiteral("large:") + e.path, m_now);
            lines.append(e.name() + QStringLiteral(" (") + fileAlertsSize(e.bytes) + QLatin1Char(')'));
        }
        if (lines.isEmpty())
            return false;
        // One notice covers the whole pass. The lines were gathered in the order of size, so
        // list() names the largest three and counts the others.
        JobAlerts::post(FileAlertsText("A large file arrived"), FileAlerts::list(lines));
        return true;
    }

    // Only the week's first entry is looked at, and the repeat window belongs to the folder's
    // path, not to the alert kind. Another folder that takes the lead can be announced the same
    // day, while one already announced waits 7 days.
    bool fastGrowth()
    {
        const auto figure = m_s.growingFastest.constFind(DashRange::week);
        if (figure == m_s.growingFastest.cend() || figure->entries.isEmpty())
            return false;
        const GrowingFastestEntry& top = figure->entries.first();
        if (top.bytes < FileAlerts::thresholdBytes(m_settings.alertFastGrowthGB(), fileAlertsGB))
            return false;
        const QString key = QStringLiteral("growth:") + top.path;
        if (const auto said = memory().value(key); said && m_now - *said < fileAlertsWeek)
            return false;
        memory().set(key, m_now);
        // Name and size go in through a single arg() call, so a "%2" inside a folder's name is
        // left as it is.
        JobAlerts::post(FileAlertsText("A folder is growing fast"),
                        FileAlertsText("%1 took on %2 in the last 7 days.").arg(top.name, fileAlertsSize(top.bytes)));
        return true;
    }

    // The rule shared by the reclaim categories; `body` needs a %1 for the size. The size is
    // tested before due(), because due() stamps the moment as soon as it answers yes: asked first,
    // it would use up the window on a row too small to announce.
    bool rowAlert(ReclaimCategory category, qint64 settingGB, FileAlerts::Kind kind, double window, const char* title,
                  const char* body)
    {
        const ReclaimRow row = m_s.reclaimable.row(category);
        if (row.status != ReclaimStatus::measured || row.stat.bytes < FileAlerts::thresholdBytes(settingGB, fileAlertsGB))
            return false;
        if (!due(kind, window))
            return false;
        JobAlerts::post(FileAlertsText(title), FileAlertsText(body).arg(fileAlertsSize(row.stat.bytes)));
        return true;
    }

    bool notOpened()
    {
        if (!m_s.notOpenedInYear
            || m_s.notOpenedInYear->bytes < FileAlerts::thresholdBytes(m_settings.alertNotOpenedGB(), fileAlertsGB))
            return false;
        // The window is 30 days (2592000 s). As in rowAlert(), the question comes after the size
        // test because a yes already stamps the memory.
        if (!due(FileAlerts::Kind::notOpened, 2'592'000))
            return false;
        JobAlerts::post(FileAlertsText("Old files to clear out"),
                        FileAlertsText("%1 has not been opened in over a year.").arg(fileAlertsSize(m_s.notOpenedInYear->bytes)));
        return true;
    }

    // A kind has to grow both by the set percentage of its starting size and by at least 1 GB.
    // With a setting of 20, a kind that started at 4 GB and grew by 1 GB passes with 25 %, while
    // one that started at 1 GB and grew by 0.9 GB fails in spite of its 90 %.
    bool categoryGrowth()
    {
        struct Kept {
            FileKind kind;
            KindChange change;
        };
        QList<Kept> kept;
        const double wanted = double(std::max(1, m_settings.alertCategoryGrowthPercent())) / 100.0;
        for (FileKind::Value k : {FileKind::audio, FileKind::video, FileKind::image, FileKind::document, FileKind::archive,
                                  FileKind::code, FileKind::other}) {
            const FileKind kind(k);
            const auto history = m_s.kindHistory.constFind(kind);
            if (history == m_s.kindHistory.cend() || !history->change30)
                continue;
            const auto baseline = history->change30->from.byKind.constFind(kind.rawValue());
            // A kind that started with no bytes has no ratio to form, and the check keeps zero out
            // of the division below.
            if (baseline == history->change30->from.byKind.cend() || *baseline < 1)
                continue;
            const qint64 growth = history->change30->bytes();
            if (double(growth) / double(*baseline) >= wanted && growth >= fileAlertsGB)
                kept.append({kind, *history->change30});
        }
        if (kept.isEmpty())
            return false;
        // The kind with the most added bytes leads, not the one with the highest percentage; kinds
        // that tie keep the order of the list above. Only the leader is named in the notice.
        std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.change.bytes() > b.change.bytes(); });
        if (!due(FileAlerts::Kind::categoryGrowth, fileAlertsTwoWeeks))
            return false;
        const Kept& top = kept.first();
        const QLocale locale;
        // percent() is treated as a fraction: 0.25 becomes 25 with the locale's percent sign after
        // it.
        const QString percent = locale.toString(qRound64(top.change.percent().value_or(0) * 100)) + locale.percent();
        JobAlerts::post(FileAlertsText("A kind of file is growing"),
                        FileAlertsText("%1: +%2 in the last 30 days (%3).")
                            .arg(top.kind.label(), percent, fileAlertsSize(top.change.bytes())));
        return true;
    }

    bool diskFaster()
    {
        const auto growth = FileAlerts::unusualGrowth(HistoryStore::shared().rows(QString()), m_s.today);
        if (!growth || !due(FileAlerts::Kind::diskFaster, fileAlertsWeek))
            return false;
        // The ratio is empty when the usual daily growth was zero or less. "Times faster" has no
        // meaning there, so the notice gives the bytes alone.
        const QString body = growth->ratio
            ? FileAlertsText("Your disk grew %1 times faster than usual this week (%2).")
                  .arg(QLocale().toString(*growth->ratio, 'f', 1), fileAlertsSize(growth->recentBytes))
            : FileAlertsText("Your disk grew by %1 this week, much faster than usual.").arg(fileAlertsSize(growth->recentBytes));
        JobAlerts::post(FileAlertsText("Your disk is filling up faster"), body);
        return true;
    }

    bool weekly()
    {
        // The window is read here but stamped only once there are parts to show, so a pass with
        // nothing to tell leaves the key alone and the next pass tries again.
        if (const auto said = memory().value(QStringLiteral("said:weekly")); said && m_now - *said < fileAlertsWeek)
            return false;
        QStringList parts;
        if (const auto g = m_s.growthSources.constFind(DashRange::week); g != m_s.growthSources.cend()) {
            const qint64 growth = g->to.volumeUsed - g->from.volumeUsed;
            // The sign is written separately and the size passed as a magnitude: a change of -2 GB
            // reads as a minus sign followed by the text for 2 GB.
            parts.append((growth >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212"))
                         + fileAlertsSize(growth >= 0 ? growth : -growth));
        }
        if (const auto a = m_s.activity.constFind(DashRange::week); a != m_s.activity.cend() && a->created > 0)
            parts.append(countText(a->created, FileAlertsText("%n new file"), FileAlertsText("%n new files")));
        if (!m_s.reclaimable.rows.isEmpty() && m_s.reclaimable.total.bytes > 0)
            parts.append(FileAlertsText("%1 could be freed").arg(fileAlertsSize(m_s.reclaimable.total.bytes)));
        if (parts.isEmpty())
            return false;
        memory().set(QStringLiteral("said:weekly"), m_now);
        JobAlerts::post(FileAlertsText("Your week in storage"), QLocale().createSeparatedList(parts));
        return true;
    }

    const DashboardSnapshot& m_s;
    const AppSettings& m_settings;
    // Seconds since 1970, as the memory keeps them; m_reference is the same moment on the index's
    // scale, for comparison with arrivals.
    const double m_now;
    const double m_reference;
};

} // namespace

qint64 FileAlerts::thresholdBytes(qint64 setting, qint64 unit)
{
    const qint64 units = std::max<qint64>(1, setting);
    // Dividing finds the overflow before the multiplication would cause it. With a unit of
    // 1000000000 the highest setting that is still multiplied is 9223372036; anything above gives
    // the largest qint64, a threshold that real sizes do not reach.
    if (unit > 0 && units > std::numeric_limits<qint64>::max() / unit)
        return std::numeric_limits<qint64>::max();
    return units * unit;
}

AlertMemory& FileAlerts::memory()
{
    return AlertMemory::loaded();
}

void FileAlerts::reload()
{
    AlertMemory::forgetLoaded();
    FileAlertsLooks::forget();
}

// In the untranslated form, five texts a to e give "a, b, c and 2 more", and exactly three give
// "a, b, c".
QString FileAlerts::list(const QStringList& texts)
{
    const QString joined = texts.mid(0, 3).join(QStringLiteral(", "));
    if (texts.size() < 4)
        return joined;
    return FileAlertsText("%1 and %2 more").arg(joined).arg(texts.size() - 3);
}

// Recent growth below 500 MB is ignored however steep it is. Above that, 300 MB a day against a
// usual 100 MB gives a ratio of 3 and passes the limit of 2. If the usual rate is zero or less
// there is no ratio, so only growth of 5 GB or more counts, and it is returned without one.
std::optional<FileAlerts::UnusualGrowth> FileAlerts::unusualGrowth(const QList<StorageDay>& days, qint64 today)
{
    const auto rate = GrowthAnalysis::rateComparison(days, today, 60);
    if (!rate || rate->recentBytes < 500'000'000)
        return std::nullopt;
    if (!(rate->usualPerDay > 0)) {
        if (rate->recentBytes >= 5'000'000'000)
            return UnusualGrowth{rate->recentBytes, std::nullopt};
        return std::nullopt;
    }
    const double ratio = rate->recentPerDay / rate->usualPerDay;
    if (ratio >= 2)
        return UnusualGrowth{rate->recentBytes, ratio};
    return std::nullopt;
}

void FileAlerts::evaluate(const DashboardSnapshot& snapshot, const QDateTime& now)
{
    if (!snapshot.isBuilt || !snapshot.volume.isBoot)
        return;
    if (FileAlertPass(snapshot, now).run())
        memory().save(AlertEnvironment::current().store());
    const AppSettings& settings = AppSettings::shared();
    // One listing of the Desktop serves both alerts, so either switch starts it; which of them to
    // announce is decided when the counts are back.
    if (settings.alertScreenshots() || settings.alertDesktopClutter())
        FileAlertsLooks::lookAtDesktop(now);
    if (settings.alertTrashSoon())
        FileAlertsLooks::lookAtTrash(now);
}

void FileAlerts::arm(Kind kind)
{
    const AlertEnvironment& env = AlertEnvironment::current();
    const double now = fileAlertsUnix(env.currentTime());
    // Arming again overwrites the earlier moment, so for large files, what arrived while the alert
    // was off is not announced later.
    memory().set(QStringLiteral("armed:") + rawValue(kind), now);
    // Counting the summary as said now puts the first one a full week after the arming instead of
    // at the next pass.
    if (kind == Kind::weekly)
        memory().set(QStringLiteral("said:weekly"), now);
    memory().save(env.store());
    JobAlerts::requestPermission();
}

void FileAlerts::duplicatesMeasured(qint64 reclaimable)
{
    Defaults& store = AlertEnvironment::current().store();
    const QString key = QStringLiteral("QVR.alerts.lastDuplicateBytes");
    const std::optional<qint64> previous = store.integerValue(key);
    // The new figure is stored before any test, so the next comparison is with the latest scan
    // even if the alert is off now. The first measurement has nothing to compare with and stays
    // quiet. With a threshold of 200 MB, going from 400 to 650 MB is announced as 250 MB, but two
    // steps of 150 MB are not added together. A decrease is negative and so lies below every
    // threshold.
    store.setValue(key, QVariant::fromValue<qlonglong>(reclaimable));
    const AppSettings& settings = AppSettings::shared();
    if (!settings.alertDupGrew() || !previous)
        return;
    const qint64 growth = reclaimable - *previous;
    if (growth < thresholdBytes(settings.alertDupGrewMB(), fileAlertsMB))
        return;
    JobAlerts::post(FileAlertsText("Duplicates have increased"),
                    FileAlertsText("%1 of new duplicates since the last scan.").arg(fileAlertsSize(growth)));
}

} // namespace qm
