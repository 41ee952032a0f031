// The Trash walk and emptying on a synthetic Trash: N entries (200,000 by default, or the first
// argument) as 1 file per 100 in folders of 99 files each, in a temporary folder. Prints the walk
// rate against du on the same tree, the emptying rate against rm, and peak memory.
#include "Core/Trash/TrashEmptier.h"
#include "Core/Trash/TrashReader.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

using namespace qm;

namespace {

// Builds a Trash with a files folder and a matching info record per item, times the walk over it
// and then its emptying, and sets each beside a system command. The walk and du must run before
// the emptying, which uses the tree up, so the same tree is built again for rm. Building is kept
// outside the timed stretches.
void build(const QString& trash, int entries)
{
    QDir().mkpath(trash + QStringLiteral("/info"));
    QDir().mkpath(trash + QStringLiteral("/files"));
    int made = 0;
    // Items are added until the number of entries is reached, and the last may be cut short: 250
    // entries give two full items of 100 and a third with its folder and 49 files. The info
    // records are not counted.
    for (int item = 0; made < entries; ++item) {
        const QString name = QStringLiteral("item%1").arg(item);
        const QString folder = trash + QStringLiteral("/files/") + name;
        QDir().mkpath(folder);
        // The folder itself is one entry, which with its 99 files makes 100.
        ++made;
        for (int f = 0; f < 99 && made < entries; ++f, ++made) {
            QFile file(folder + QStringLiteral("/f%1.bin").arg(f));
            file.open(QIODevice::WriteOnly);
            // Sets the length without writing data, from 1000 to 1098 bytes within a folder.
            file.resize(1000 + f);
        }
        // The record pairs with its item by name: item3 in files belongs to item3.trashinfo in
        // info.
        QFile info(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        info.open(QIODevice::WriteOnly);
        info.write("[Trash Info]\nPath=/tmp/" + name.toUtf8() + "\nDeletionDate=2024-01-01T00:00:00\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 200000;
    QTemporaryDir root;
    const QString trash = root.path() + QStringLiteral("/Trash");
    build(trash, entries);

    QElapsedTimer timer;
    timer.start();
    // The second limit is one above the entries built, 200,001 for the default, so a count of
    // exactly that many stays below it.
    const auto result = TrashReader::measure(trash, TrashLimits{600.0, qint64(entries) + 1},
                                             [] { return QDateTime::currentDateTimeUtc(); });
    const double walk = timer.nsecsElapsed() / 1e9;
    // Null when the walk ended with something other than a measurement; the items line then prints
    // -1, while the time is still reported.
    const auto* m = std::get_if<TrashMeasurement>(&result);
    qmbench::report(QStringLiteral("entries"), entries, QStringLiteral(""));
    qmbench::report(QStringLiteral("items"), m ? double(m->stat.count) : -1, QStringLiteral(""));
    qmbench::report(QStringLiteral("walk"), walk, QStringLiteral("s"));
    qmbench::report(QStringLiteral("walk rate"), entries / walk, QStringLiteral("entries/s"));
    // With -b du adds up apparent sizes. The ratio below is above 1 when the walk took longer than
    // du.
    if (const auto du = qmbench::timeCommand(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("-b"), trash})) {
        qmbench::report(QStringLiteral("du -sb"), *du, QStringLiteral("s"));
        qmbench::report(QStringLiteral("walk / du"), walk / *du, QStringLiteral("x"));
    }

    timer.restart();
    const TrashEmptyResult emptied = TrashEmptier::empty(trash, {trash});
    const double empty = timer.nsecsElapsed() / 1e9;
    qmbench::report(QStringLiteral("emptied items"), emptied.removed, QStringLiteral(""));
    qmbench::report(QStringLiteral("empty"), empty, QStringLiteral("s"));
    qmbench::report(QStringLiteral("empty rate"), entries / empty, QStringLiteral("entries/s"));

    build(trash, entries);
    // Only the files folder is given to rm, so removing the info records is not part of its time.
    if (const auto rm = qmbench::timeCommand(QStringLiteral("rm"), {QStringLiteral("-rf"), trash + QStringLiteral("/files")})) {
        qmbench::report(QStringLiteral("rm -rf"), *rm, QStringLiteral("s"));
        qmbench::report(QStringLiteral("empty / rm"), empty / *rm, QStringLiteral("x"));
    }
    qmbench::report(QStringLiteral("peak memory"), qmbench::peakRssBytes() / 1048576.0, QStringLiteral("MiB"));
    return 0;
}
