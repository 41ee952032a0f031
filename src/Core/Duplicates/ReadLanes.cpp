#include "Core/Duplicates/ReadLanes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/sysmacros.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>

namespace qm {

bool ReadLanes::spins(const QString& devicePath, const QByteArray& rotationalFlag)
{
    if (rotationalFlag.trimmed() != "1")
        return false;
    // A paravirtual disk's flag is its driver's default, not its host's storage.
    for (const QString& bus : {QStringLiteral("/virtio"), QStringLiteral("/vbd-")}) {
        if (devicePath.contains(bus))
            return false;
    }
    return true;
}

bool ReadLanes::spinsAt(const QString& folder, int depth)
{
    // A device made of others (a logical volume, an array, an encrypted volume) keeps a flag of its
    // own that says little; it spins when one of the devices under it does.
    const QDir under(folder + QStringLiteral("/slaves"));
    const QStringList parts = depth < 8 ? under.entryList(QDir::Dirs | QDir::NoDotAndDotDot) : QStringList();
    if (!parts.isEmpty())
        return std::any_of(parts.cbegin(), parts.cend(), [&](const QString& part) { return spinsAt(under.filePath(part), depth + 1); });
    const QString devicePath = QFileInfo(folder).canonicalFilePath();
    // A partition's queue is its disk's, one folder up.
    for (const QString& path : {folder + QStringLiteral("/queue/rotational"), folder + QStringLiteral("/../queue/rotational")}) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            return spins(devicePath, f.read(4));
    }
    return false;
}

bool ReadLanes::isRotational(quint64 device)
{
    return spinsAt(QStringLiteral("/sys/dev/block/%1:%2").arg(major(dev_t(device))).arg(minor(dev_t(device))));
}

namespace {

// The items still to take: one queue shared by every thread, and one per spinning disk, held by at
// most one thread at a time.
class Lanes {
public:
    Lanes(const std::vector<quint64>& devices)
    {
        QHash<quint64, bool> spinning;
        QHash<quint64, std::size_t> laneOf;
        for (qsizetype i = 0; i < qsizetype(devices.size()); ++i) {
            const quint64 device = devices[std::size_t(i)];
            auto known = spinning.find(device);
            if (known == spinning.end())
                known = spinning.insert(device, ReadLanes::isRotational(device));
            if (!*known) {
                m_shared.push_back(i);
                continue;
            }
            auto lane = laneOf.find(device);
            if (lane == laneOf.end()) {
                lane = laneOf.insert(device, m_disks.size());
                m_disks.emplace_back();
            }
            m_disks[*lane].items.push_back(i);
        }
    }

    // The next item for a thread holding `held` (a disk lane, or none: -1), or -1 when none is left
    // that this thread may take.
    qsizetype take(std::ptrdiff_t& held)
    {
        std::lock_guard guard(m_lock);
        if (held >= 0) {
            Disk& disk = m_disks[std::size_t(held)];
            if (!disk.items.empty())
                return pop(disk.items);
            disk.held = false;
            held = -1;
        }
        for (std::size_t d = 0; d < m_disks.size(); ++d) {
            if (!m_disks[d].held && !m_disks[d].items.empty()) {
                m_disks[d].held = true;
                held = std::ptrdiff_t(d);
                return pop(m_disks[d].items);
            }
        }
        return m_shared.empty() ? -1 : pop(m_shared);
    }

    int useful(int threads) const
    {
        return int(std::min<std::size_t>(std::size_t(threads), m_disks.size() + m_shared.size()));
    }

private:
    struct Disk {
        std::deque<qsizetype> items;
        bool held = false;
    };
    static qsizetype pop(std::deque<qsizetype>& items)
    {
        const qsizetype next = items.front();
        items.pop_front();
        return next;
    }
    std::mutex m_lock;
    std::deque<qsizetype> m_shared;
    std::vector<Disk> m_disks;
};

} // namespace

void ReadLanes::run(const std::vector<quint64>& devices, int threads, const std::function<void(qsizetype)>& work)
{
    if (devices.empty())
        return;
    if (threads <= 1 || devices.size() == 1) {
        for (qsizetype i = 0; i < qsizetype(devices.size()); ++i)
            work(i);
        return;
    }
    Lanes lanes(devices);
    const auto drain = [&] {
        std::ptrdiff_t held = -1;
        for (qsizetype i = lanes.take(held); i >= 0; i = lanes.take(held))
            work(i);
    };
    std::vector<std::jthread> helpers;
    const int count = lanes.useful(threads);
    for (int t = 1; t < count; ++t)
        helpers.emplace_back(drain);
    drain();
}   // the helpers are joined here

} // namespace qm
