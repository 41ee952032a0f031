/*
 * Reduces one dashboard snapshot to a SHA-256 digest, in hex, by feeding its fields one after
 * another into a single running hash. of() walks the snapshot in a fixed order; the add()
 * overloads, picked by type, break each value down until raw() hashes its bytes. Order is part of
 * the result, so moving, adding or dropping an add() call changes the digest of unchanged data,
 * and only digests made with the same walk can be compared. Numbers are hashed as they lie in
 * memory, so the machines compared must share a byte order.
 */
#pragma once

// A digest of what a dashboard build publishes, so that two builds of the program can be compared
// over the same generated index (a change meant to make the build faster must not move a figure):
// the totals, the category, age and activity figures, the lists of files, the folder tree's top, the
// whole treemap (every node of its cut tree and every lookup row's parent and landing), the growing-
// fastest figures, empty folders, projects, bursts, health, reclaimable space and the insights.
// Header-only, for the benchmarks; any thread.

#include "Core/Dashboard/DashboardSnapshot.h"

#include <QCryptographicHash>

#include <cstring>

namespace qmbench {

class DashboardDigest {
public:
    static QByteArray of(const qm::DashboardSnapshot& s)
    {
        DashboardDigest d;
        d.add(s.today);
        // The build time is part of the digest, so two builds match only when they are given the
        // same one.
        d.add(s.builtAt);
        d.add(s.indexed);
        d.add(s.userContent);
        d.add(s.excluded);
        d.add(s.folderCount);
        d.add(s.rebuildable);
        for (const qm::CategoryFigure& c : s.categories) {
            d.add(int(c.kind));
            d.add(c.stat);
            d.add(c.share);
        }
        for (auto it = s.formats.cbegin(); it != s.formats.cend(); ++it) {
            d.add(int(it.key()));
            for (const qm::FormatFigure& f : it.value()) {
                d.add(f.ext);
                d.add(f.stat);
            }
        }
        for (const qm::AgeFigure& a : s.ageBuckets) {
            d.add(int(a.bucket));
            d.add(a.stat);
            d.add(a.share);
            d.add(a.isLargest);
        }
        d.add(s.stale);
        for (auto it = s.activity.cbegin(); it != s.activity.cend(); ++it) {
            d.add(int(it.key()));
            d.add(it->filesTouched);
            d.add(it->created);
            d.add(it->modified);
            d.add(it->bytes);
            d.add(qint64(it->days.size()));
            d.add(it->bulkEvents);
            for (auto day = it->createdByDay.cbegin(); day != it->createdByDay.cend(); ++day) {
                d.add(day.key());
                d.add(day.value());
            }
        }
        d.add(s.recent);
        for (auto it = s.changedBySize.cbegin(); it != s.changedBySize.cend(); ++it) {
            d.add(it.key());
            d.add(it.value());
        }
        d.add(s.bulkEvents);
        d.add(s.largestFiles);
        // Only the length of this list is hashed, so a change in its order or entries does not
        // show here.
        d.add(qint64(s.sizableByBytes.size()));
        d.add(s.huge);
        d.add(s.staleList);
        d.add(s.hugeList);
        d.add(s.folderTop);
        d.add(s.treemap);
        for (auto it = s.growingFastest.cbegin(); it != s.growingFastest.cend(); ++it) {
            d.add(int(it.key()));
            d.add(it->total);
            for (const qm::GrowingFastestEntry& e : it->entries) {
                d.add(e.path);
                d.add(e.name);
                d.add(e.level);
                d.add(e.bytes);
                d.add(e.newFiles);
                d.add(e.touchedFiles);
                d.add(e.share);
                d.add(e.topNewFiles);
                d.add(e.bulkEvents);
                for (qint64 b : e.dailyBytes)
                    d.add(b);
            }
        }
        for (const qm::FolderNode& f : s.emptyFolders)
            d.add(f);
        for (const QList<qm::DetectedProject>* list : {&s.projects, &s.projectsByActivity, &s.projectsByDepth}) {
            for (const qm::DetectedProject& p : *list) {
                d.add(p.path);
                d.add(p.name);
                d.add(p.kind);
                d.add(p.signals.join(QLatin1Char(',')));
                d.add(p.files);
                d.add(p.bytes);
                d.add(p.subfolders);
                // A project without an activity day is hashed as -1, so it still takes up its
                // place in the stream.
                d.add(p.lastActivityDay.value_or(-1));
                d.add(p.rebuildable);
                d.add(p.rebuildableFolders.join(QLatin1Char(',')));
            }
        }
        d.add(s.versionFamiliesCouldFree);
        d.add(s.conversionTotalSaving);
        d.add(s.lastUsedCandidateFiles);
        d.add(s.notOpenedInYearList);
        d.add(s.emptyFileList);
        for (const qm::Insight& i : s.insights) {
            d.add(i.symbol);
            d.add(i.text);
            // A missing detail or evidence hashes like an empty one, so the digest does not tell
            // the two apart.
            d.add(i.detail.value_or(QString()));
            d.add(i.evidence.value_or(QString()));
            d.add(i.bytes);
        }
        return d.m_hash.result().toHex();
    }

private:
    void raw(const void* data, std::size_t bytes) { m_hash.addData(QByteArrayView(static_cast<const char*>(data), qsizetype(bytes))); }
    void add(qint64 v) { raw(&v, sizeof v); }
    // Widened to 64 bits, so an int and a qint64 of equal value hash alike, and a field may change
    // between the two types without moving the digest.
    void add(int v) { add(qint64(v)); }
    // A string literal passed to add() would land here, because pointer to bool is a built-in
    // conversion while QString needs a constructor; wrap it in a QString first.
    void add(bool v) { add(qint64(v)); }
    // Hashes the exact bits, with no tolerance: a sum formed in another order that differs only in
    // its last bit changes the digest.
    void add(double v) { raw(&v, sizeof v); }
    void add(const QString& v)
    {
        // The length goes first to keep neighbours apart: without it, "ab" then "c" would hash
        // like "a" then "bc".
        add(qint64(v.size()));
        raw(v.constData(), std::size_t(v.size()) * sizeof(QChar));
    }
    void add(const qm::CategoryStat& v)
    {
        add(v.count);
        add(v.bytes);
    }
    void add(const qm::FileEntry& e)
    {
        add(e.path);
        add(e.bytes);
        add(e.modified);
        add(e.arrived);
        add(e.kind);
        add(e.isPackage);
    }
    void add(const QList<qm::FileEntry>& list)
    {
        add(qint64(list.size()));
        for (const qm::FileEntry& e : list)
            add(e);
    }
    void add(const QList<qm::BulkEvent>& list)
    {
        add(qint64(list.size()));
        for (const qm::BulkEvent& b : list) {
            add(b.id);
            add(b.directory);
            add(b.startedAt);
            add(b.endedAt);
            add(b.day);
            add(b.hour);
            add(b.files);
            add(b.bytes);
            add(int(b.kind));
        }
    }
    void add(const qm::FolderNode& n)
    {
        add(n.path);
        add(n.name);
        add(n.depth);
        add(n.isMerged);
        add(n.directFiles);
        add(n.directBytes);
        add(n.files);
        add(n.bytes);
        // The child count fixes the tree's shape: a node with two leaves gives 2, 0, 0, while a
        // chain of three gives 1, 1, 0. Children are hashed in their stored order.
        add(qint64(n.children.size()));
        for (const qm::FolderNode& child : n.children)
            add(child);
    }
    void add(const qm::TreemapData& t)
    {
        add(t.entry.path);
        add(t.root);
        add(t.total);
        add(qint64(t.links.size()));
        for (int row = 0; row < int(t.links.size()); ++row) {
            add(t.links.path(row));
            const int parent = t.links.parent(row);
            const int landing = t.links.landing(row);
            // Parent and landing are hashed as paths, not as row numbers; a negative row has no
            // path to look up and goes in as an empty string.
            add(parent < 0 ? QString() : t.links.path(parent));
            add(landing < 0 ? QString() : t.links.path(landing));
        }
    }

    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

} // namespace qmbench
