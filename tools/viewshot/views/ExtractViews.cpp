// The extract sheet in its states, each over its own archive service and archives written for it.

#include "ViewRegistry.h"

#include "Core/Archive/ArchiveService.h"
#include "support/ZipWriter.h"

#include <QDir>
#include <QSemaphore>
#include <QThreadPool>

using namespace qm;
using namespace qm::viewshot;
using Entry = qmtest::ZipWriter::Entry;

namespace {

// Takes the entries by value so they can be moved into the writer, which lets callers reuse one
// list such as `report` for several archives. The folder must already exist.
QString archive(const QString& folder, const QString& name, QList<Entry> entries)
{
    qmtest::ZipWriter zip;
    zip.entries = std::move(entries);
    const QString path = folder + QLatin1Char('/') + name;
    zip.write(path);
    return path;
}

// Without `free` the standard reading of the volume stays in use; with it, every path reports that
// same number. The service is owned by `f.keep`.
ArchiveService* service(Fixture& f, std::optional<std::int64_t> free = std::nullopt, QThreadPool* pool = nullptr)
{
    ArchiveService::Environment env = ArchiveService::Environment::standard();
    if (free)
        env.volumes.freeSpace = [free](const QString&) { return free; };
    env.pool = pool;
    return new ArchiveService(env, f.keep);
}

void setup(Fixture& f)
{
    const QList<Entry> report{Entry::file("a.txt", QByteArray(120000, 'a'), 8), Entry::file("b.txt", QByteArray(48000, 'b'))};
    QVariantList services;
    // Reading: a pool whose one thread is held until the picture is taken never answers.
    auto* stalled = new QThreadPool(f.keep);
    // One thread is the whole point: a second one would pick up the archive while the first is
    // held. The blocking task must also be started before present(), so that it takes the thread
    // first.
    stalled->setMaxThreadCount(1);
    // Shared between the two lambdas, since both outlive this function; the semaphore goes when
    // the last of them does.
    auto gate = std::make_shared<QSemaphore>();
    stalled->start([gate] { gate->acquire(); });
    // QObject emits destroyed() before it deletes its children. The gate therefore opens before
    // the pool's destructor waits for its thread, which would otherwise never finish.
    QObject::connect(f.keep, &QObject::destroyed, [gate] { gate->release(); });
    ArchiveService* reading = service(f, std::nullopt, stalled);
    reading->present({archive(f.folder, QStringLiteral("Downloads.zip"), report)});
    services.append(QVariant::fromValue<QObject*>(reading));

    const QString conflictFolder = f.folder + QStringLiteral("/conflict");
    // A folder with the archive's base name already sits next to Report.zip, which sets up the
    // clash. The separate parent folder keeps it away from the other archives.
    QDir().mkpath(conflictFolder + QStringLiteral("/Report"));
    Entry bz = Entry::file("notes.bz2", "BZh91AY&SY");
    bz.method = 12;
    ArchiveService* conflict = service(f);
    conflict->present({archive(conflictFolder, QStringLiteral("Report.zip"), report + QList<Entry>{bz})});
    services.append(QVariant::fromValue<QObject*>(conflict));

    Entry locked = Entry::file("secret.txt", "x");
    locked.flags = 1;
    ArchiveService* password = service(f);
    password->present({archive(f.folder, QStringLiteral("Secret.zip"), {locked})});
    services.append(QVariant::fromValue<QObject*>(password));

    // 2 << 20 is 2,097,152 bytes, reported for any path, so the picture does not depend on how
    // full the real disk is.
    ArchiveService* noRoom = service(f, std::int64_t(2) << 20);
    noRoom->present({archive(f.folder, QStringLiteral("Huge.zip"), report)});
    services.append(QVariant::fromValue<QObject*>(noRoom));

    ArchiveService* three = service(f);
    // All three paths go into one call, so a single service handles them together. Photos.zip has
    // a top folder of its own, while the other two hold loose files.
    three->present({archive(f.folder, QStringLiteral("Photos.zip"), {Entry::folder("Photos/"), Entry::file("Photos/1.jpg", "jpeg")}),
                    archive(f.folder, QStringLiteral("Music.zip"), report), archive(f.folder, QStringLiteral("Docs.zip"), report)});
    services.append(QVariant::fromValue<QObject*>(three));

    // The captions follow the order in which the services were appended, five of each. A new state
    // needs an entry in both lists at the same position.
    f.properties[QStringLiteral("services")] = services;
    f.properties[QStringLiteral("captions")] = QStringList{QStringLiteral("reading"), QStringLiteral("conflict"),
                                                           QStringLiteral("password"), QStringLiteral("no room"),
                                                           QStringLiteral("3 archives")};
}

} // namespace

// setup() does not wait for any service to answer, so the archives have to be read within the
// settle time given here.
QM_VIEWSHOT_VIEW(extractSheet, {.name = "extract.sheet",
                                .description = "The extract sheet: reading, a conflict, a password, no room, three archives",
                                .source = QStringLiteral("qrc:/viewshot/views/ExtractSheetFixture.qml"),
                                .size = {1540, 900},
                                .setup = setup,
                                .settleMs = 1500})
