#pragma once

// A synthetic index for the dashboard benches: `folders` folders of five files each under `home`
// (97 projects), kinds, sizes up to 3 MB and days over the last 400 spread by a fixed seed, totals
// rebuilt. Header-only: the benches that use it link the core.

#include "Core/Index/IndexRecords.h"
#include "Core/Time/DayIndex.h"

#include <QDateTime>

#include <cstdlib>

namespace qmbench {

inline qm::StorageSnapshot fiveFileFolders(const QString& home, int folders, const qm::VolumeIdentity& volume)
{
    qm::StorageSnapshot snapshot;
    snapshot.version = 8;
    snapshot.complete = true;
    snapshot.roots = {qm::IndexRoot{home, volume, false}};
    const qint64 today = qm::DayIndex::index(QDateTime::currentDateTimeUtc());
    static const char* const kinds[] = {"image", "document", "audio", "video", "code"};
    std::srand(7);
    for (int i = 0; i < folders; ++i) {
        qm::DirectoryAggregate& a = snapshot.directories[home + QStringLiteral("/p%1/d%2").arg(i % 97).arg(i)];
        for (int f = 0; f < 5; ++f) {
            const QString kind = QString::fromLatin1(kinds[std::rand() % 5]);
            const qint64 bytes = 500 + std::rand() % 3'000'000;
            a.byKind[kind].add(1, bytes);
            a.byExtension[kind + QStringLiteral("|x") + kind.left(2)].add(1, bytes);
            const qint64 age = std::rand() % 400;
            a.ageByDay[today - age].add(1, bytes);
            a.touchedByDay[today - age] += 1;
        }
    }
    snapshot.rebuildTotals();
    return snapshot;
}

} // namespace qmbench
