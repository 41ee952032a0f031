/*
 * Loads the picture library once, off the GUI thread. `preload` starts the decode on the global
 * pool and returns; the result comes back through the mailbox, is stored, and only then announced.
 * `m_loading` and `m_library` together turn repeated calls into no-ops.
 */
#include "OnboardingDashboardAssets.h"

#include <QFile>
#include <QLoggingCategory>

namespace qm {

namespace {
Q_LOGGING_CATEGORY(lcDashboardAssets, "quillmoor.onboarding")
}

OnboardingDashboardAssets::OnboardingDashboardAssets(QString folder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_mailbox(std::make_shared<Mailbox>(this))
{
}

OnboardingDashboardAssets::~OnboardingDashboardAssets()
{
    // The delivery callback uses `this`, so the mailbox is closed while the object is still whole.
    m_mailbox->close();
}

QString OnboardingDashboardAssets::locate()
{
    const QString bundled = QStringLiteral(":/Quillmoor/OnboardingDashboard");
    if (QFile::exists(bundled + QStringLiteral("/charts-data.json")))
        return bundled;
    // An unset variable gives an empty string, which `preload` takes as having no folder.
    return qEnvironmentVariable("QUILLMOOR_ONBOARDING_DASHBOARD");
}

OnboardingDashboardAssets& OnboardingDashboardAssets::shared()
{
    // Created on first use and never deleted, so it needs no place in the order of shutdown. As a
    // QObject it belongs to the thread of that first call.
    static OnboardingDashboardAssets* assets = new OnboardingDashboardAssets(locate());
    return *assets;
}

void OnboardingDashboardAssets::preload()
{
    if (m_library || m_loading)
        return;
    if (m_folder.isEmpty()) {
        if (!m_logged)
            qCInfo(lcDashboardAssets) << "The staged dashboard has no pictures: no data folder";
        m_logged = true;
        return;
    }
    m_loading = true;
    // The pool's lambda captures a copy and never touches the object.
    const QString folder = m_folder;
    Mailbox::runThenPost<DashboardLibrary>(*QThreadPool::globalInstance(), m_mailbox,
                                           [folder] { return DashboardLibrary::decode(folder); },
                                           [this, folder](DashboardLibrary library) {
                                               m_loading = false;
                                               if (!library.missing.isEmpty() && !m_logged)
                                                   qCInfo(lcDashboardAssets).noquote()
                                                       << "The staged dashboard left out what it could not read in"
                                                       << folder + ":" << library.missing.join(QStringLiteral(", "));
                                               m_logged = true;
                                               // A library with missing pieces is kept too, so
                                               // later calls do not decode again. It is assigned
                                               // before the signal, so receivers already find it.
                                               m_library = std::make_shared<const DashboardLibrary>(std::move(library));
                                               Q_EMIT libraryChanged();
                                           });
}

} // namespace qm

#include "moc_OnboardingDashboardAssets.cpp"
