// Thumbnails of a folder of 2,000 generated pictures (or the first argument): 1024 × 768 JPEGs with a
// gradient and noise, rendered at 128 points (256 pixels at scale 2) through the whole cache with the
// default four render slots and a disk tier in a temporary folder. Prints pictures per second of the
// first pass (decoding in this process, then in helper processes as the program does), the hit rate of a second pass on the same cache (memory, then disk), a third pass on a
// fresh memory tier (disk only), peak memory, and ImageMagick's mogrify -thumbnail on the same files.
#include "Core/Thumbnails/ProcessThumbnailRenderer.h"
#include "Core/Thumbnails/ThumbnailCache.h"
#include "Core/Thumbnails/ThumbnailRenderer.h"
#include "Core/Thumbnails/ThumbnailStore.h"
#include "support/BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>

#include <atomic>
#include <cstdlib>

using namespace qm;

namespace {

// Every pass asks one ThumbnailCache for all pictures at once and runs the event loop until each
// request has been answered. The renderer behind the cache is wrapped in a counter, so hits are
// worked out as the pictures that caused no new render. Three caches take turns: one over
// in-process decoding with a store of its own, one over helper processes, and a fresh one that
// shares the second's renderer and store. The order matters, because the later passes measure what
// the earlier ones left in memory and on disk.
class CountingRenderer : public ThumbnailRenderer {
public:
    explicit CountingRenderer(std::shared_ptr<ThumbnailRenderer> inner) : m_inner(std::move(inner)) {}
    void render(const QString& path, int pixelSide, CancelToken cancel, Done done) override
    {
        // Counted on the way in, so a render that is cancelled or yields nothing counts too.
        // Requests answered without the renderer never get here.
        ++renders;
        m_inner->render(path, pixelSide, std::move(cancel), std::move(done));
    }
    // Atomic, so the count holds whichever thread calls render. It only grows; passes that share a
    // renderer compare the count before and after.
    std::atomic<int> renders{0};

private:
    std::shared_ptr<ThumbnailRenderer> m_inner;
};

void makePictures(const QString& folder, int count)
{
    // The map needs a sequence to run over, so the picture numbers are laid out first. blockingMap
    // spreads them over the thread pool and returns once every picture is done, so the folder can
    // be listed right afterwards.
    QList<int> indices;
    for (int i = 0; i < count; ++i)
        indices.append(i);
    QtConcurrent::blockingMap(indices, [&](int i) {
        QImage image(1024, 768, QImage::Format_RGB32);
        // Each picture has its own generator seeded from its number: the noise is the same on
        // every run, and the threads share no random state.
        QRandomGenerator random(quint32(i) + 1);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int n = int(random.bounded(24));
                // Red climbs once from 0 to 255 across the width (1023 / 4 = 255), shifted by the
                // picture's number. Green does so down the height with up to 23 of noise added,
                // and the mask wraps it: 255 + 23 = 278 becomes 22. The noise keeps the JPEGs from
                // compressing like a plain gradient.
                line[x] = qRgb((x / 4 + i) & 0xff, (y / 3 + n) & 0xff, ((x + y) / 8 + i * 7) & 0xff);
            }
        }
        // The number is padded to four digits, as in picture0007.jpg, so sorting by name follows
        // the numbers up to 9999.
        image.save(folder + QStringLiteral("/picture%1.jpg").arg(i, 4, 10, QLatin1Char('0')), "JPEG", 88);
    });
}

// Answered counts the callbacks and pictures those that brought artwork, so the difference is the
// requests that ended without a thumbnail. Rates use pictures, so failures don't raise them.
struct Pass {
    double seconds = 0;
    int answered = 0;
    int pictures = 0;
};

// The callbacks write to the local pass by reference, so this must not return before every request
// has been answered. It relies on one callback per request. An empty list returns at once.
Pass run(ThumbnailCache& cache, const QList<FileItem>& items, double side)
{
    Pass pass;
    QElapsedTimer timer;
    timer.start();
    for (const FileItem& item : items)
        cache.preview(item, side, nullptr, [&pass](std::optional<Artwork> artwork) {
            ++pass.answered;
            pass.pictures += artwork.has_value();
        });
    // Answers given inside preview are already counted here; those that come through the event
    // loop arrive only while it is run.
    while (pass.answered < items.size())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    pass.seconds = timer.nsecsElapsed() / 1e9;
    return pass;
}

// The store is passed as a plain pointer and stays the caller's. The callers declare it before the
// cache, so it is destroyed after it.
ThumbnailEnvironment environment(std::shared_ptr<CountingRenderer> renderer, ThumbnailStore* store)
{
    ThumbnailEnvironment env;
    env.renderer = std::move(renderer);
    env.store = store;
    // The settings are fixed answers, so the user's own preferences can't change the result.
    env.persistThumbnails = [] { return true; };
    env.thumbnailConcurrency = [] { return 4; };
    env.generatePreviews = [] { return true; };
    env.screenScale = [] { return 2.0; };
    env.mayPersist = [](const QString&) { return true; };
    env.watchFolders = false;
    env.observeFileOperations = false;
    return env;
}

// False as well when the program can't start or takes over 10 seconds, since waitForFinished then
// fails.
bool isImageMagick(const QString& program)
{
    QProcess p;
    p.start(program, {QStringLiteral("-version")});
    return p.waitForFinished(10000) && p.readAllStandardOutput().contains("ImageMagick");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    const double side = 128;
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/pictures");
    QDir().mkpath(folder);
    QElapsedTimer timer;
    timer.start();
    makePictures(folder, count);
    qmbench::report(QStringLiteral("pictures made"), count, QStringLiteral(""));
    qmbench::report(QStringLiteral("making them"), timer.nsecsElapsed() / 1e9, QStringLiteral("s"));

    // Files that don't make an item are left out, so the list can be shorter than count.
    QList<FileItem> items;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (auto item = FileItem::make(folder + QLatin1Char('/') + name))
            items.append(*item);

    // The first pass in this process, on a disk tier of its own.
    {
        // A separate disk folder keeps these thumbnails out of the later passes; otherwise the
        // helper pass would find them on disk and decode little.
        ThumbnailStore inProcessStore(root.path() + QStringLiteral("/InProcess"), ThumbnailStore::kByteLimit);
        auto inProcess = std::make_shared<CountingRenderer>(std::make_shared<SystemThumbnailRenderer>());
        ThumbnailCache cache(environment(inProcess, &inProcessStore));
        const Pass first = run(cache, items, side);
        qmbench::report(QStringLiteral("first pass, decoding in this process"), first.pictures / first.seconds,
                        QStringLiteral("pictures/s"));
        inProcessStore.drain();
    }

    // The program's own way: decoders in helper processes.
    ThumbnailStore store(root.path() + QStringLiteral("/Thumbnails"), ThumbnailStore::kByteLimit);
    // Kept under its own name because the counting wrapper doesn't pass on helpersStarted.
    auto helpers = std::make_shared<ProcessThumbnailRenderer>(QStringLiteral(QM_THUMBNAILER));
    auto renderer = std::make_shared<CountingRenderer>(helpers);
    {
        ThumbnailCache cache(environment(renderer, &store));
        const Pass first = run(cache, items, side);
        qmbench::report(QStringLiteral("first pass"), first.seconds, QStringLiteral("s"));
        qmbench::report(QStringLiteral("first pass rate (helper processes)"), first.pictures / first.seconds,
                        QStringLiteral("pictures/s"));
        // The renderer is new here, so its whole count belongs to the first pass.
        qmbench::report(QStringLiteral("first pass renders"), renderer->renders.load(), QStringLiteral(""));
        qmbench::report(QStringLiteral("helper processes started"), helpers->helpersStarted(), QStringLiteral(""));
        qmbench::report(QStringLiteral("memory tier"), cache.bytes() / 1048576.0, QStringLiteral("MiB"));
        // Drained before the second pass, so that pass doesn't race the disk work of the first.
        store.drain();

        const int before = renderer->renders.load();
        // Read before the second pass, which may itself change what the memory tier holds.
        const int held = cache.entryCount();
        const Pass second = run(cache, items, side);
        const int rendered = renderer->renders.load() - before;
        qmbench::report(QStringLiteral("second pass"), second.seconds, QStringLiteral("s"));
        // Whatever was not rendered again is a hit, from memory or disk alike: 50 new renders for
        // 2,000 pictures give 100 × 1,950 / 2,000 = 97.5 %.
        qmbench::report(QStringLiteral("second pass hit rate"), 100.0 * (count - rendered) / count, QStringLiteral("%"));
        qmbench::report(QStringLiteral("  held in memory before it"), held, QStringLiteral("thumbnails"));
        qmbench::report(QStringLiteral("second pass rate"), second.pictures / second.seconds, QStringLiteral("pictures/s"));
    }
    store.drain();
    {
        const int before = renderer->renders.load();
        // Same store and renderer, but nothing in memory: a picture that causes no render here
        // must have come from the disk tier.
        ThumbnailCache fresh(environment(renderer, &store));
        const Pass third = run(fresh, items, side);
        qmbench::report(QStringLiteral("fresh memory, disk hits"), 100.0 * (count - (renderer->renders.load() - before)) / count,
                        QStringLiteral("%"));
        qmbench::report(QStringLiteral("disk pass rate"), third.pictures / third.seconds, QStringLiteral("pictures/s"));
    }
    // The size comes through a callback, and the drain lets it run before the value is read.
    // Without an answer the fallback of -1 byte prints as roughly zero.
    std::optional<qint64> diskBytes;
    store.size([&](qint64 bytes) { diskBytes = bytes; });
    store.drain();
    qmbench::report(QStringLiteral("disk tier"), diskBytes.value_or(-1) / 1048576.0, QStringLiteral("MiB"));
    qmbench::report(QStringLiteral("peak memory"), qmbench::peakRssBytes() / 1048576.0, QStringLiteral("MiB"));

    // The peer: ImageMagick's thumbnail recipe over the same files, in one process.
    const QString mogrify = QStringLiteral("/usr/bin/mogrify");
    if (QFile::exists(mogrify) && isImageMagick(mogrify)) {
        // With -path the results go to a folder of their own; without it mogrify overwrites its
        // input files.
        const QString out = root.path() + QStringLiteral("/magick");
        QDir().mkpath(out);
        // The jpeg:size hint lets the decoder read the JPEG at reduced size. The 256x256 box keeps
        // the proportions, so 1024 × 768 becomes 256 × 192.
        QStringList args = {QStringLiteral("-path"), out, QStringLiteral("-define"), QStringLiteral("jpeg:size=512x512"),
                            QStringLiteral("-thumbnail"), QStringLiteral("256x256")};
        for (const FileItem& item : items)
            args.append(item.path);
        if (const auto seconds = qmbench::timeCommand(mogrify, args)) {
            qmbench::report(QStringLiteral("mogrify -thumbnail"), *seconds, QStringLiteral("s"));
            qmbench::report(QStringLiteral("mogrify rate"), count / *seconds, QStringLiteral("pictures/s"));
        }
    } else {
        qmbench::report(QStringLiteral("mogrify -thumbnail (ImageMagick not installed)"), 0, QStringLiteral("none"));
    }
    return 0;
}
