// The sidebar over fixture data: a browser whose home is the fixture folder with one pinned place
// and one removable device, a collection store with two collections (or none), and the storage
// index shown as scanning.

#include "ViewRegistry.h"

#include "Core/Browser/Browser.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/StorePrompter.h"
#include "Views/Sidebar/SidebarModel.h"

#include <QDir>
#include <QFile>

using qm::viewshot::View;

namespace {

// A sidebar model is put together from a browser and a collection store that both live in the
// fixture's folder, then passed to the QML as `model`. The browser's home, mounts and device
// checks are replaced by fixed answers, so the machine's own places stay out of the picture.
// Folders are made before the browser that lists them, and the store before the model that refers
// to it. This prompter answers at once with a default answer, so no store operation waits for a
// dialog.
class SilentPrompter final : public qm::StorePrompter {
public:
    void ask(const qm::PromptRequest&, std::function<void(const qm::PromptAnswer&)> answer) override
    {
        answer(qm::PromptAnswer{});
    }
};

void setupSidebar(qm::viewshot::Fixture& f, bool withCollections)
{
    const QString home = f.folder;
    for (const char* name : {"Projects", "Backup Disk", "support"})
        QDir(home).mkpath(QString::fromUtf8(name));
    qm::Volumes::Mount disk;
    // An ordinary folder plays the device: it is reported as the one mount and, further down, as
    // removable.
    disk.mountPoint = home + QStringLiteral("/Backup Disk");
    disk.fsType = QStringLiteral("ext4");

    qm::BrowserServices services;
    services.watchMounts = false;
    services.places.home = [home] { return home; };
    services.places.mounts = [disk] { return QList<qm::Volumes::Mount>{disk}; };
    services.places.isRemovable = [](const qm::Volumes::Mount&) { return true; };
    services.places.label = [](const qm::Volumes::Mount&) { return QString(); };
    qm::BrowserSettings settings;
    settings.openDashboardOnLaunch = false;
    // The settings are captured by copy because the browser may ask for them after this function
    // has returned. The services are moved in, so they must be complete by now.
    auto* browser = new qm::Browser(home, [settings] { return settings; }, std::move(services), f.keep);
    browser->pinFolder(home + QStringLiteral("/Projects"));
    browser->navigate(home, false);
    // Projects is both pinned and a favourite, so it can appear in two sections. This call is a
    // toggle: repeating it would take the favourite away again.
    browser->toggleFavorite(home + QStringLiteral("/Projects"));

    auto* prompter = new SilentPrompter;
    auto* store = new qm::CollectionStore(home + QStringLiteral("/support"), *prompter, {}, f.keep);
    // The prompter is no QObject and has no parent, while the store keeps using it by reference.
    // The destroyed signal comes from the QObject base destructor, after the store's own
    // destructor has run, so the prompter outlasts its user.
    QObject::connect(store, &QObject::destroyed, [prompter] { delete prompter; });
    if (withCollections) {
        // Opening for writing creates the empty files, so the paths exist when they are added to
        // the collection.
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            QFile(home + QLatin1Char('/') + QString::fromUtf8(name)).open(QIODevice::WriteOnly);
        // The returned id directs the three files to this collection. The second one stays empty
        // and has a note instead.
        const qm::FileCollection trip = store->create(QStringLiteral("Lisbon trip"));
        store->add({home + QStringLiteral("/a.txt"), home + QStringLiteral("/b.txt"), home + QStringLiteral("/c.txt")},
                   trip.id);
        store->create(QStringLiteral("Tax 2026"), QStringLiteral("Receipts to file"));
    }
    auto* model = new qm::SidebarModel(*browser, *store, nullptr, f.keep);
    // No index is passed to the model, so the scanning state is set by hand.
    model->setScanning(true);
    browser->readSpace(disk.mountPoint);
    // The cast makes the variant hold a plain QObject pointer, a type QML takes without knowing
    // the model's class.
    f.properties[QStringLiteral("model")] = QVariant::fromValue(static_cast<QObject*>(model));
}

} // namespace

QM_VIEWSHOT_VIEW(sidebar, {.name = "sidebar",
                           .description = "Sidebar: dashboard (scanning), favourites, library with a hovered pinned "
                                          "place, a device, two collections",
                           .source = "qrc:/viewshot/views/SidebarFixture.qml",
                           .size = {300, 760},
                           .setup = [](qm::viewshot::Fixture& f) { setupSidebar(f, true); },
                           .settleMs = 400})

QM_VIEWSHOT_VIEW(sidebar_empty, {.name = "sidebar.empty",
                                 .description = "Sidebar without collections: the hint takes their place",
                                 .source = "qrc:/viewshot/views/SidebarFixture.qml",
                                 .size = {300, 760},
                                 .setup = [](qm::viewshot::Fixture& f) { setupSidebar(f, false); },
                                 .settleMs = 400})
