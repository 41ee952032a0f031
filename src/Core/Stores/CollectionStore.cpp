/*
 * Keeps the user's file collections in memory and in collections.json, with their cover pictures
 * as files in a folder beside it. An operation changes a copy of the list, hands it to
 * setCollections(), which signals only a real difference, and then queues a save of a snapshot on
 * the serial writer. Covers are read, scaled and written on a second serial queue; results return
 * through the mailbox, where a generation number for each collection decides whether they still
 * count. The queue's jobs leave the list and the cache alone and share only the map of latest
 * generations, under a lock.
 */
#include "Core/Stores/CollectionStore.h"

#include "Core/Format/CountText.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"
#include "Core/Operations/PathRelocation.h"
#include "Core/Settings/RuntimeEnvironment.h"
#include "Core/Settings/SerialWriter.h"
#include "Core/Settings/UnreadableStore.h"
#include "Core/Stores/MemberRelocation.h"
#include "Core/Stores/StorePrompter.h"
#include "Core/Stores/StoreFormat.h"
#include "Platform/OwnFileWriter.h"
#include "Platform/NativePath.h"
#include "Platform/OwnFolder.h"
#include "Platform/SerialQueue.h"
#include "Platform/StoredFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <cmath>

namespace qm {

namespace {

// The one place that owns the shared store: empty until shared() is first called, and again after
// resetShared().
std::unique_ptr<CollectionStore>& sharedSlot()
{
    static std::unique_ptr<CollectionStore> slot;
    return slot;
}

QString collectionText(const char* text)
{
    return QCoreApplication::translate("CollectionStore", text);
}

constexpr qint64 kLargestList = 256ll << 20;    // a collections file larger than this is not ours
constexpr qint64 kLargestPicture = 256ll << 20;  // nor a cover picture

// A picture read whole from a regular file (never a FIFO or device, which would block the queue
// and with it the quit); `links` says whether a link is read through. Null when it is no picture.
QImage readPicture(const QString& path, StoredFile::Links links)
{
    const StoredFile::Contents file = StoredFile::read(path, kLargestPicture, links);
    if (file.status != StoredFile::Status::Opened || file.tooLarge)
        return {};
    QBuffer buffer;
    buffer.setData(file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture, so the width and height measured later are
    // those of the upright image.
    reader.setAutoTransform(true);
    return reader.read();
}

// Removes a collection's cover from a "Covers" folder of our own, never through a link.
void removeCoverFile(const QString& folder, const QUuid& id)
{
    OwnFolder::open(folder).removeFile(NativePath::encode(FileCollection::coverFileName(id)));
}

// Reads a picture the user chose and scales it so that its longer side is at most `side` (never
// up). Nothing when the file is no loadable picture or reports no size.
std::optional<QImage> scaledPicture(const QString& path, int side)
{
    // The user picked this path, so a link is followed; the store's own cover files are read with
    // links refused.
    QImage image = readPicture(path, StoredFile::Links::Follow);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    const double w = image.width();
    const double h = image.height();
    // For a side of 1000, 4000 x 3000 gives 0.25 and so 1000 x 750; 300 x 200 gives 1.0 and stays
    // as it is.
    const double s = std::min(1.0, double(side) / std::max(w, h));
    // A very flat picture could round to nothing: 5000 x 2 at a side of 1000 gives a height of
    // 0.4, which is raised to 1.
    const int newW = std::max(1, int(std::round(w * s)));
    const int newH = std::max(1, int(std::round(h * s)));
    if (newW != image.width() || newH != image.height())
        image = image.scaled(newW, newH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

CollectionStore::CollectionStore(const QString& directory, StorePrompter& prompter, Options options, QObject* parent)
    : QObject(parent)
    , m_directory(directory)
    , m_prompter(prompter)
    , m_options(std::move(options))
    , m_latestCover(std::make_shared<QHash<QUuid, quint64>>())
    , m_latestLock(std::make_shared<std::mutex>())
{
    m_writer = std::make_unique<SerialWriter>(QStringLiteral("collections"));
    m_covers = std::make_unique<SerialQueue>(RuntimeEnvironment::identifierPrefix() + QStringLiteral(".covers"));
    m_mailbox = std::make_shared<Mailbox>(this);
    // Comes last because load() may call save(), which needs the writer.
    load();
}

CollectionStore::~CollectionStore()
{
    // Posted results use a plain pointer to the store, so the mailbox is closed before the jobs
    // still queued are waited for.
    m_mailbox->close();
    m_covers->drain();
    m_writer->drain();
}

CollectionStore& CollectionStore::shared()
{
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_unique<CollectionStore>(RuntimeEnvironment::supportDirectory(), PromptQueue::shared(),
                                                 Options{&VanishedPaths::Mounts::current});
        CollectionStore* store = slot.get();
        PathRelocation::registerStore(RelocationStore::collections, store,
                                      [store](const PathRelocation& relocation) { store->relocate(relocation); });
    }
    return *slot;
}

// Unlike shared(), does not make the store; null when there is none.
CollectionStore* CollectionStore::existing()
{
    return sharedSlot().get();
}

void CollectionStore::resetShared()
{
    sharedSlot().reset();
}

QString CollectionStore::filePath() const
{
    return m_directory + QStringLiteral("/collections.json");
}

QString CollectionStore::coversDirectory() const
{
    return m_directory + QStringLiteral("/Covers");
}

QString CollectionStore::coverPath(const QUuid& id) const
{
    return coversDirectory() + QLatin1Char('/') + FileCollection::coverFileName(id);
}

// The order matters: a finished cover job posts its result, delivering that result may edit the
// list and queue a save, and only then is the writer waited for.
void CollectionStore::drain()
{
    m_covers->drain();
    QCoreApplication::sendPostedEvents(this);
    m_writer->drain();
}

// ---- loading and saving ----

void CollectionStore::load()
{
    const QString path = filePath();
    // Never blocks: a FIFO, device or link in the file's place is set aside like a garbled file.
    const StoredFile::Contents file = StoredFile::read(path, kLargestList);
    // No file yet is the normal first start: the list stays empty and nothing is set aside.
    if (file.status == StoredFile::Status::Missing)
        return;
    if (file.status != StoredFile::Status::Opened || file.tooLarge) {
        qWarning("Cannot read the collections at %s: %s", qPrintable(path),
                 qPrintable(file.tooLarge ? QStringLiteral("too large") : file.error));
        UnreadableStore::setAside(path);
        return;
    }
    const auto decoded = FileCollection::decodeList(file.bytes);
    if (!decoded) {
        UnreadableStore::setAside(path);
        return;
    }
    QList<FileCollection> repaired = *decoded;
    bool changed = false;
    // Collections with an old symbol get the default one; the file is rewritten only if there was
    // such a collection, so an ordinary load writes nothing.
    for (FileCollection& c : repaired) {
        if (FileCollection::isLegacySymbol(c.symbol)) {
            c.symbol = FileCollection::defaultSymbol;
            changed = true;
        }
    }
    // Assigned without a signal: load() runs in the constructor, before anyone can have connected.
    m_collections = repaired;
    if (changed)
        save();
}

void CollectionStore::save()
{
    // The job works on its own copy of the path and list, so later edits neither race with it nor
    // leak into it. The QList is implicitly shared, which makes the copy cheap.
    m_writer->run([path = filePath(), copy = m_collections] {
        // Asked just before each write; a refusal leaves the file alone and the change in memory
        // only.
        if (!UnreadableStore::mayOverwrite(path))
            return;
        QString error;
        // A failure is only logged. Since every save writes the whole list, the next one that
        // succeeds includes this change.
        if (!OwnFileWriter::writeFile(path, FileCollection::encodeList(copy), &error))
            qWarning("Cannot save the collections to %s: %s", qPrintable(path), qPrintable(error));
    });
}

// Takes the new list by value and signals after the assignment, so listeners already read the new
// state.
void CollectionStore::setCollections(QList<FileCollection> collections)
{
    if (collections == m_collections)
        return;
    m_collections = std::move(collections);
    Q_EMIT collectionsChanged();
}

// Returns -1 for an unknown id. The position holds only until the list next changes, so delayed
// callbacks look it up again.
qsizetype CollectionStore::indexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_collections.size(); ++i) {
        if (m_collections[i].id == id)
            return i;
    }
    return -1;
}

std::optional<FileCollection> CollectionStore::collection(const QUuid& id) const
{
    const qsizetype i = indexOf(id);
    return i >= 0 ? std::optional<FileCollection>(m_collections[i]) : std::nullopt;
}

// ---- operations ----

FileCollection CollectionStore::create(const QString& name, const std::optional<QString>& note)
{
    FileCollection c;
    c.id = QUuid::createUuid();
    c.name = name;
    c.symbol = FileCollection::defaultSymbol;
    c.created = StoreFormat::nowSinceReference();
    // An empty note is stored as no note at all.
    if (note && !note->isEmpty())
        c.note = note;
    QList<FileCollection> list = m_collections;
    list.append(c);
    setCollections(std::move(list));
    save();
    return c;
}

// Common path for changes to a single collection. The change is made on a copy so that
// setCollections() can compare old with new; the save is queued even when they are equal. Returns
// false for an unknown id, which rename(), update(), add() and remove() ignore.
bool CollectionStore::edit(const QUuid& id, const std::function<void(FileCollection&)>& change)
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return false;
    QList<FileCollection> list = m_collections;
    change(list[i]);
    setCollections(std::move(list));
    save();
    return true;
}

void CollectionStore::rename(const QUuid& id, const QString& name)
{
    edit(id, [&](FileCollection& c) { c.name = name; });
}

void CollectionStore::update(const QUuid& id, const QString& name, const std::optional<QString>& note)
{
    edit(id, [&](FileCollection& c) {
        c.name = name;
        // A note of nothing but spaces trims to empty and clears the stored one.
        const QString trimmed = note ? note->trimmed() : QString();
        c.note = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    });
}

void CollectionStore::add(const QStringList& paths, const QUuid& id)
{
    edit(id, [&](FileCollection& c) {
        // The set grows along with the list, so repeats within `paths` are skipped as well: adding
        // b, a, b to a collection holding a gives a, b.
        QSet<QString> present(c.paths.cbegin(), c.paths.cend());
        for (const QString& path : paths) {
            if (present.contains(path))
                continue;
            present.insert(path);
            c.paths.append(path);
        }
    });
}

void CollectionStore::remove(const QString& path, const QUuid& id)
{
    edit(id, [&](FileCollection& c) { c.paths.removeAll(path); });
}

// Despite being unlisted, a path is dropped only when the check finds it gone for good. `done`
// gets the number dropped, 0 for an unknown id.
void CollectionStore::keepOnly(const QStringList& listed, const QUuid& id, std::function<void(int)> done)
{
    const qsizetype i = indexOf(id);
    if (i < 0) {
        if (done)
            done(0);
        return;
    }
    const QSet<QString> seen(listed.cbegin(), listed.cend());
    QStringList unlisted;
    for (const QString& path : m_collections[i].paths) {
        if (!seen.contains(path))
            unlisted.append(path);
    }
    CollectionStore* self = this;
    // The check runs on the work pool with copies of its input; the second function gets the
    // answer and works on the store.
    Mailbox::runThenPost<QSet<QString>>(
        workPool(), m_mailbox,
        [unlisted, roots = m_options.roots] {
            // An empty token never cancels: the answer is always there.
            return *VanishedPaths::goneForGood(unlisted, roots ? roots() : VanishedPaths::Mounts::current(), {});
        },
        [self, id, done = std::move(done)](QSet<QString> gone) {
            // The collection may have moved or been deleted during the check, so the earlier index
            // is not reused.
            const qsizetype index = self->indexOf(id);
            int dropped = 0;
            if (index >= 0 && !gone.isEmpty()) {
                QList<FileCollection> list = self->m_collections;
                // Removes from the list as it is now, so paths added during the check are kept
                // unless they are among those found gone.
                dropped = int(list[index].paths.removeIf([&gone](const QString& p) { return gone.contains(p); }));
                if (dropped > 0) {
                    self->setCollections(std::move(list));
                    self->save();
                }
            }
            if (done)
                done(dropped);
        });
}

void CollectionStore::relocate(const std::function<std::optional<QStringList>(const QStringList&)>& relocation)
{
    QList<FileCollection> list = m_collections;
    // When no member was relocated the copy is thrown away, with neither signal nor save.
    if (!relocateMembers(list, relocation))
        return;
    setCollections(std::move(list));
    save();
}

void CollectionStore::relocate(const PathRelocation& relocation)
{
    relocate([&relocation](const QStringList& paths) { return relocation.relocate(paths); });
}

void CollectionStore::deleteCollection(const QUuid& id)
{
    // Does nothing unless the collection is marked as having a cover, which is why the file is
    // removed once more below.
    removeCover(id);
    // Whatever the stored data said, the one file this collection may own goes with it.
    nextCoverGeneration(id);
    // A setCover() job may be queued or running before the collection is marked. This removal runs
    // behind it on the same serial queue, so a file it still writes goes too, and the new
    // generation keeps its result from being applied.
    m_covers->async([folder = coversDirectory(), id] { removeCoverFile(folder, id); });
    QList<FileCollection> list = m_collections;
    list.removeIf([&id](const FileCollection& c) { return c.id == id; });
    setCollections(std::move(list));
    save();
}

void CollectionStore::requestDelete(const QUuid& id, std::function<void(bool)> done)
{
    const qsizetype i = indexOf(id);
    if (i < 0) {
        if (done)
            done(false);
        return;
    }
    // An empty collection is deleted without a question, as nothing would be forgotten with it.
    if (m_collections[i].paths.isEmpty()) {
        deleteCollection(id);
        if (done)
            done(true);
        return;
    }
    PromptRequest request;
    request.message = collectionText("Delete the collection \u201C%1\u201D?").arg(m_collections[i].name);
    request.information =
        countText(m_collections[i].paths.size(),
                  collectionText("It holds %n file. Deleting it only forgets it \u2014 no file of yours is touched."),
                  collectionText("It holds %n files. Deleting it only forgets them \u2014 no file of yours is touched."));
    request.buttons = {collectionText("Delete"), collectionText("Cancel")};
    request.destructive = true;
    // The prompt may be answered after the store is gone; `done` then gets false.
    QPointer<CollectionStore> self(this);
    m_prompter.ask(request, [self, id, done = std::move(done)](const PromptAnswer& answer) {
        // Button 0 is the first in the request's list, Delete; reordering the buttons would change
        // what confirms.
        const bool confirmed = self && answer.button == 0;
        if (confirmed)
            self->deleteCollection(id);
        if (done)
            done(confirmed);
    });
}

// ---- covers ----

quint64 CollectionStore::nextCoverGeneration(const QUuid& id)
{
    // Counts from 1, so 0 stands for a collection whose cover was not touched in this run. The
    // count is kept twice: m_coverGenerations for the store's own callbacks, and the locked map
    // for jobs on the covers queue.
    const quint64 generation = ++m_coverGenerations[id];
    std::lock_guard guard(*m_latestLock);
    m_latestCover->insert(id, generation);
    return generation;
}

// Answers from the cache alone and never starts a read, unlike cover().
std::optional<QImage> CollectionStore::cachedCover(const QUuid& id) const
{
    if (const auto it = m_coverCache.constFind(id); it != m_coverCache.cend())
        return *it;
    return std::nullopt;
}

// Returns the cached picture, or nothing while a job on the covers queue reads it; coverReady()
// then tells the caller to look again.
std::optional<QImage> CollectionStore::cover(const QUuid& id)
{
    if (const auto it = m_coverCache.constFind(id); it != m_coverCache.cend())
        return *it;
    const qsizetype i = indexOf(id);
    // The m_decoding mark keeps repeated calls, such as those from repainting, from queueing the
    // same read twice.
    if (i < 0 || !m_collections[i].hasCover || m_decoding.value(id))
        return std::nullopt;
    m_decoding.insert(id, true);
    // Remembered to notice a change made during the read.
    const quint64 generation = m_coverGenerations.value(id);
    std::weak_ptr<Mailbox> weakBox = m_mailbox;
    CollectionStore* self = this;
    m_covers->async([file = coverPath(id), id, generation, weakBox, self] {
        const QImage image = readPicture(file, StoredFile::Links::Refuse);
        if (const auto box = weakBox.lock()) {
            box->post([self, id, generation, image] {
                // Unmarked before the signal, so a listener may call cover() again from its
                // handler.
                self->m_decoding.remove(id);
                // If setCover() raised the generation from 0 to 1 during the read, the picture
                // read is the old one and must not enter the cache.
                if (generation == self->m_coverGenerations.value(id) && !image.isNull()
                    && self->indexOf(id) >= 0)
                    self->m_coverCache.insert(id, image);
                // Sent also when nothing was cached; cachedCover() tells which without starting
                // another read.
                Q_EMIT self->coverReady(id);
            });
        }
    });
    return std::nullopt;
}

QStringList CollectionStore::coverPictureFilters()
{
    // The formats a chooser meets most lead; the rest follow as the image readers name them.
    QStringList patterns;
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    // A common format is offered only when an image reader for it is installed.
    for (const char* common : {"png", "jpg", "jpeg", "webp", "gif", "heic", "tif", "tiff", "bmp"})
        if (readable.contains(QByteArray(common)))
            patterns.append(QStringLiteral("*.") + QLatin1String(common));
    for (const QByteArray& format : readable) {
        const QString pattern = QStringLiteral("*.") + QString::fromLatin1(format).toLower();
        // Leaves out the formats already placed at the front.
        if (!patterns.contains(pattern))
            patterns.append(pattern);
    }
    return {QCoreApplication::translate("CollectionStore", "Images (%1)").arg(patterns.join(QLatin1Char(' ')))};
}

void CollectionStore::setCover(const QUuid& id, const QString& path, std::function<void(bool)> done)
{
    if (indexOf(id) < 0) {
        if (done)
            done(false);
        return;
    }
    // Raised before the job is queued, so earlier jobs for this collection become stale at once.
    const quint64 generation = nextCoverGeneration(id);
    std::weak_ptr<Mailbox> weakBox = m_mailbox;
    CollectionStore* self = this;
    m_covers->async([path, id, generation, weakBox, self, side = m_options.coverSide,
                     file = coverPath(id), latest = m_latestCover,
                     lock = m_latestLock, done = std::move(done)]() mutable {
        // Runs on the covers queue, hence the locked map and not the store's own counts. The job
        // holds the map and lock by shared pointer and needs no access to the store for this.
        const auto current = [&] {
            std::lock_guard guard(*lock);
            return latest->value(id) == generation;
        };
        std::optional<QImage> image;
        bool written = false;
        // Tested before the costly decoding and again before the write. With two choices in quick
        // succession, generations 1 and 2, the first job finds 2 in the map and skips what is left
        // of its work.
        if (current()) {
            image = scaledPicture(path, side);
            if (image && current()) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                // The PNG is completed in memory first, so a failed encoding leaves the existing
                // cover file untouched.
                written = QImageWriter(&buffer, "png").write(*image) && OwnFileWriter::writeFile(file, png);
            }
        }
        const auto box = weakBox.lock();
        if (!box)
            return;
        box->post([self, id, generation, written, image, done = std::move(done)] {
            // Last test, now on the store's side: the cover may have been replaced or removed
            // between the write and this delivery. `done` gets false then, as it does for an
            // unreadable picture or a failed write.
            const bool applied = written && self->indexOf(id) >= 0 && generation == self->m_coverGenerations.value(id);
            if (applied) {
                // The scaled picture goes straight into the cache, so showing the new cover needs
                // no read of the file.
                self->m_coverCache.insert(id, *image);
                // Marked only after the file was written, so the stored list does not name a cover
                // that failed to save.
                self->edit(id, [](FileCollection& c) { c.hasCover = true; });
                Q_EMIT self->coverChanged(id);
            }
            if (done)
                done(applied);
        });
    });
}

void CollectionStore::removeCover(const QUuid& id)
{
    const qsizetype i = indexOf(id);
    if (i < 0 || !m_collections[i].hasCover)
        return;
    nextCoverGeneration(id);
    // Runs behind cover jobs already queued, so a file written by one of them is removed as well.
    m_covers->async([folder = coversDirectory(), id] { removeCoverFile(folder, id); });
    // Emptied before the signals from here on, so listeners asking again do not get the old
    // picture.
    m_coverCache.remove(id);
    edit(id, [](FileCollection& c) { c.hasCover = false; });
    Q_EMIT coverChanged(id);
}

} // namespace qm

#include "moc_CollectionStore.cpp"
