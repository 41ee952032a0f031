/*
 * Counts files on a pool thread and decides about notices on the main thread. Each look is held
 * back by the time its predecessor started, and its worker gets copies of what it needs. The
 * result returns through a mailbox shared by both looks to a callback, which asks the alert memory
 * whether the kind is due, posts, and saves the memory itself, since the pass that started the
 * look may have finished long before.
 */
#include "Core/Alerts/FileAlertsLooks.h"

#include "Core/Alerts/AlertEnvironment.h"
#include "Core/Alerts/AlertMemory.h"
#include "Core/Alerts/JobAlerts.h"
#include "Core/Format/CountText.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Trash/TrashPolicy.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"
#include "Platform/Trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace qm {

namespace {

std::optional<QDateTime> g_lastDesktopLook;
std::optional<QDateTime> g_lastTrashLook;
int g_looksStarted = 0;

QString FileAlertsLooksText(const char* text)
{
    return QCoreApplication::translate("FileAlerts", text);
}

// The main thread's end of the looks: results come back through its mailbox.
std::shared_ptr<Mailbox> fileAlertsLooksMailbox()
{
    // Being a child of the application object, the target needs a QCoreApplication to exist before
    // the first look.
    static QObject* target = new QObject(QCoreApplication::instance());
    static std::shared_ptr<Mailbox> box = std::make_shared<Mailbox>(target);
    return box;
}

double fileAlertsLooksUnix()
{
    return double(AlertEnvironment::current().currentTime().toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

int FileAlertsLooks::looksStarted()
{
    return g_looksStarted;
}

void FileAlertsLooks::forget()
{
    g_lastDesktopLook.reset();
    g_lastTrashLook.reset();
    g_looksStarted = 0;
}

std::optional<FileAlertsLooks::DesktopCounts> FileAlertsLooks::desktopCounts(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return std::nullopt;
    static const QStringList extensions{"png", "jpg", "jpeg", "heic", "tif", "tiff", "gif"};
    static const QStringList beginnings{"Screen Shot ", "Screenshot ", QStringLiteral("Sk\u00e4rmavbild "), "CleanShot ",
                                        "Screenshot from ", "Screenshot_"};
    // The System filter also lets in entries such as broken links and sockets, which then count as
    // loose files; a folder that gets through is dropped in the loop.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    DesktopCounts counts;
    for (const QFileInfo& e : entries) {
        if (e.isDir())
            continue;
        ++counts.files;
        const QString name = e.fileName();
        // The suffix is compared in lower case, the beginning exactly as written, including its
        // last space or underscore. "Screenshot 1.PNG" counts as a screenshot, while "screenshot
        // 1.png" and "Screenshots.png" count only as files.
        if (extensions.contains(e.suffix().toLower())
            && std::any_of(beginnings.cbegin(), beginnings.cend(), [&](const QString& b) { return name.startsWith(b); }))
            ++counts.screenshots;
    }
    return counts;
}

void FileAlertsLooks::lookAtDesktop(const QDateTime& now)
{
    if (g_lastDesktopLook && g_lastDesktopLook->secsTo(now) <= 600)
        return;
    // Stamped before the listing starts, so another pass that comes while it is still running does
    // not start a second one. A gap of 600 s is still refused, 601 s is enough.
    g_lastDesktopLook = now;
    ++g_looksStarted;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    Mailbox::runThenPost<std::optional<DesktopCounts>>(
        workPool(), fileAlertsLooksMailbox(), [folder] { return desktopCounts(folder); },
        [](std::optional<DesktopCounts> counts) {
            if (!counts)
                return;
            // The switches and limits are read when the counts arrive, as they may have changed
            // during the listing.
            const AppSettings& settings = AppSettings::shared();
            const double nowUnix = fileAlertsLooksUnix();
            bool posted = false;
            // sayIfDue() has to stand last: its yes stamps the moment, so asking it while the
            // switch is off or the count too low would use up the 7 days. The clutter alert below
            // follows the same order with 14 days.
            if (settings.alertScreenshots() && counts->screenshots >= std::max(1, settings.alertScreenshotCount())
                && AlertMemory::loaded().sayIfDue(AlertKind::screenshots, 604'800, nowUnix)) {
                JobAlerts::post(FileAlertsLooksText("Screenshots are piling up"),
                                FileAlertsLooksText("%1 screenshots on the Desktop.").arg(counts->screenshots));
                posted = true;
            }
            if (settings.alertDesktopClutter() && counts->files >= std::max(1, settings.alertDesktopCount())
                && AlertMemory::loaded().sayIfDue(AlertKind::desktop, 1'209'600, nowUnix)) {
                JobAlerts::post(FileAlertsLooksText("The Desktop is getting cluttered"),
                                FileAlertsLooksText("The Desktop has %1 loose files.").arg(counts->files));
                posted = true;
            }
            if (posted)
                AlertMemory::loaded().save(AlertEnvironment::current().store());
        });
}

void FileAlertsLooks::lookAtTrash(const QDateTime& now)
{
    const int days = AppSettings::shared().trashAutoEmptyDays();
    // Below 1 no automatic emptying is due, so there is nothing to warn of, and the look time is
    // left untouched.
    if (days < 1)
        return;
    if (g_lastTrashLook && g_lastTrashLook->secsTo(now) <= 3600)
        return;
    g_lastTrashLook = now;
    ++g_looksStarted;
    // The warning reaches 3 days ahead, or less if the emptying period is shorter: 30 days give 3,
    // 1 day gives 1. The same number sets the repeat window in the callback, 3 * 86400 = 259200 s
    // for the first case.
    const int ahead = std::min(days, 3);
    const QString trash = Trash::homeTrash();
    Mailbox::runThenPost<int>(
        workPool(), fileAlertsLooksMailbox(),
        [ahead, days, trash, now] { return TrashPolicy::countDue(ahead, days, trash, now); },
        [ahead](int count) {
            if (count < 1)
                return;
            if (!AlertMemory::loaded().sayIfDue(AlertKind::trashSoon, double(ahead) * 86'400, fileAlertsLooksUnix()))
                return;
            AlertMemory::loaded().save(AlertEnvironment::current().store());
            JobAlerts::post(FileAlertsLooksText("The Trash will be emptied soon"),
                            countText(count,
                                      FileAlertsLooksText("%n item in the Trash will be emptied automatically in the next "
                                                          "few days."),
                                      FileAlertsLooksText("%n items in the Trash will be emptied automatically in the next "
                                                          "few days.")));
        });
}

} // namespace qm
