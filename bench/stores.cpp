// The stores of paths under load: a collection of 10,000 paths gets one more path (time until
// "collections.json" is on disk, and jq's time to read and pretty-print the same file for
// comparison); 100 collections of 1,000 paths each take a relocation of 1,000 moves (time on the
// main thread, and until saved); a shelf of 10,000 paths gets one more (main-thread time of the
// change, time until stored, and time until its derived files and size land off the main thread).
#include "Core/Operations/PathRelocation.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Stores/ShelfStore.h"
#include "Core/Stores/StorePrompter.h"
#include "Platform/Defaults.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

using namespace qm;

namespace {

// Takes the list by value because the sort reorders it. An even count gives the upper of the two
// middle values and an empty list gives 0; 21 samples have a true middle, at index 10.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// The folder number is an integer division, so each folder holds 50 consecutive files: file 49
// lands in folder-0, file 50 in folder-1. File numbers run on across folders, so no two paths are
// equal. The relocation moves below depend on this layout.
QStringList paths(const QString& stem, int count)
{
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("%1/folder-%2/file %3.flac").arg(stem).arg(i / 50).arg(i));
    return list;
}

// Runs this thread's events while it waits, so that results handed back to the main thread can
// arrive; a plain sleep would hold them up. There is no time limit, so the condition must be one
// that comes true.
void waitFor(const std::function<bool()>& condition)
{
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString dir = temp.path();

    // --- one large collection
    {
        CollectionStore store(dir, PromptQueue::shared(), {});
        const QUuid id = store.create(QStringLiteral("Large")).id;
        store.add(paths(QStringLiteral("/home/someone/Music"), 10'000), id);
        store.drain();
        QList<double> mainThread, saved;
        for (int i = 0; i < 21; ++i) {
            QElapsedTimer t;
            t.start();
            // Each round adds a new name, so no sample repeats a path. The same timer runs on
            // through the drain, which makes the saved figure include the main-thread share.
            store.add({QStringLiteral("/home/someone/extra-%1.flac").arg(i)}, id);
            mainThread.append(t.nsecsElapsed() / 1e6);
            store.drain();
            saved.append(t.nsecsElapsed() / 1e6);
        }
        qmbench::report(QStringLiteral("collection of 10,000 paths, add one: main thread"), median(mainThread), "ms");
        qmbench::report(QStringLiteral("collection of 10,000 paths, add one: until saved"), median(saved), "ms");
        const QString file = store.filePath();
        qmbench::report(QStringLiteral("collections.json size"), QFileInfo(file).size() / 1024.0, "KiB");
        if (const auto jq = qmbench::timeCommand(QStringLiteral("jq"), {QStringLiteral("."), file}))
            qmbench::report(QStringLiteral("jq . on the same file (read + pretty-print, peer)"), *jq * 1000, "ms");
    }

    // --- 100 collections x 1,000 paths against 1,000 moves
    {
        // Clears what the first block's store left on disk, so that this one starts from an empty
        // directory. The removal takes the directory itself along, so it has to be made again.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        CollectionStore store(dir, PromptQueue::shared(), {});
        for (int c = 0; c < 100; ++c) {
            const QUuid id = store.create(QStringLiteral("C%1").arg(c)).id;
            store.add(paths(QStringLiteral("/data/c%1").arg(c), 1'000), id);
        }
        store.drain();
        // 1,000 moves: folders of the first 20 collections (each folder holds 50 paths) and 600
        // single files elsewhere, so that 2,000 folder members and 600 files move.
        QList<PathMove> moves;
        for (int c = 0; c < 20; ++c)
            for (int f = 0; f < 20; ++f)
                moves.append({QStringLiteral("/data/c%1/folder-%2").arg(c).arg(f), QStringLiteral("/moved/c%1/f%2").arg(c).arg(f)});
        // These files come from collections 20 to 99, which no folder move touches. The file
        // number has to agree with the folder that paths() gave it: i = 85 means collection 25,
        // folder 5 and file 5 * 50 + 1 = 251, and 251 / 50 is 5. i / 80 steps to the next file
        // whenever the collections repeat, so no source occurs twice.
        for (int i = 0; i < 600; ++i)
            moves.append({QStringLiteral("/data/c%1/folder-%2/file %3.flac").arg(20 + i % 80).arg(i % 20).arg((i % 20) * 50 + i / 80),
                          QStringLiteral("/moved/files/%1.flac").arg(i)});
        const PathRelocation relocation(moves);
        QElapsedTimer pure;
        pure.start();
        // Runs the path rewriting without the store and drops the result, so the store still holds
        // the old paths when its own relocation is timed.
        for (const FileCollection& c : store.collections())
            relocation.relocate(c.paths);
        qmbench::report(QStringLiteral("100 x 1,000 paths, 1,000 moves: PathRelocation::relocate alone"),
                        pure.nsecsElapsed() / 1e6, "ms");
        QElapsedTimer t;
        t.start();
        store.relocate(relocation);
        const double mainMs = t.nsecsElapsed() / 1e6;
        store.drain();
        const double savedMs = t.nsecsElapsed() / 1e6;
        int moved = 0;
        for (const FileCollection& c : store.collections())
            moved += int(std::count_if(c.paths.cbegin(), c.paths.cend(), [](const QString& p) { return p.startsWith("/moved/"); }));
        qmbench::report(QStringLiteral("100 x 1,000 paths, 1,000 moves: relocate on the main thread"), mainMs, "ms");
        qmbench::report(QStringLiteral("100 x 1,000 paths, 1,000 moves: until saved"), savedMs, "ms");
        qmbench::report(QStringLiteral("paths rewritten"), moved, "paths");
    }

    // --- a shelf of 10,000 paths (half of them exist)
    {
        Defaults defaults(dir + QStringLiteral("/defaults.plist"));
        ControlPanelStore panel(defaults, true, {});
        ShelfServices services;
        services.sizeOf = [](const QString& path, const CancelToken&) { return QFileInfo(path).size(); };
        ShelfStore shelf(defaults, panel, PromptQueue::shared(), services, {});
        const QString files = dir + QStringLiteral("/shelf");
        QDir().mkpath(files);
        QStringList list;
        for (int i = 0; i < 10'000; ++i) {
            const QString path = files + QStringLiteral("/item-%1").arg(i);
            // Every second item becomes a real file of 10 bytes, which makes 5,000 files and
            // 50,000 bytes, the figures that the waits below look for. The other paths have no
            // file, and QFileInfo gives those size 0.
            if (i % 2 == 0) {
                QFile f(path);
                f.open(QIODevice::WriteOnly);
                f.write("0123456789");
            }
            list.append(path);
        }
        shelf.add(list);
        shelf.drainWrites();
        // Lets the sizes of the initial load arrive first, so that they do not run into the timed
        // change.
        waitFor([&] { return shelf.totalBytes() == 50'000; });
        QElapsedTimer t;
        t.start();
        shelf.add({files + QStringLiteral("/item-0-new")});
        const double mainMs = t.nsecsElapsed() / 1e6;
        shelf.drainWrites();
        const double storedMs = t.nsecsElapsed() / 1e6;
        const quint64 generation = shelf.derivation();
        waitFor([&] { return shelf.derivation() == generation && shelf.activeItems().size() == 5'000 && shelf.totalBytes() == 50'000; });
        const double derivedMs = t.nsecsElapsed() / 1e6;
        qmbench::report(QStringLiteral("shelf of 10,000 paths, add one: main thread"), mainMs, "ms");
        qmbench::report(QStringLiteral("shelf of 10,000 paths, add one: until stored"), storedMs, "ms");
        qmbench::report(QStringLiteral("shelf of 10,000 paths, add one: until files and size derived"), derivedMs, "ms");
    }
    // The peak covers the whole process, so it spans all three blocks and cannot be put down to
    // the last one.
    qmbench::report(QStringLiteral("peak memory"), qmbench::peakRssBytes() / 1048576.0, "MiB");
    return 0;
}
