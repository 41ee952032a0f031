#pragma once

// The hidden temporary items that copies are written under (".quillmoor-copy-…"), and the sweep
// of those a dead run left behind. A copy killed midway (a crash, a power cut, a kill) leaves its
// temporary item, up to a whole tree, hidden in the destination folder; nothing else would ever
// remove it.
//
// Each temporary name carries its writer: the machine, the boot, the process id and the process's
// start time ("<prefix><machine>-<boot>-<pid>-<start>-<random>"), and the writer holds an flock on
// the item while it writes. Each process also records the folders it writes into, in a file named
// after its writer, so that the launch after a crash sweeps them even before anyone lists them.
//
// A name is only a claim: an archive entry or a folder the user copied can carry any such name, so
// the name alone never makes an item a leftover. An item may go only when all of these hold: its
// name has the prefix and a writer; it belongs to this user; its writer is not a live process
// (another boot, or no process with that id and start time); nobody holds its lock (a writer in
// another process namespace, whose process id means nothing here, still holds it); and either this
// program's own records name it (the record of its very writer lists the folder it lies in) or its
// writer ran on this machine in an earlier boot and the item itself dates from before this boot
// (its status-change time, which nobody can set back, is earlier). Only regular files and folders
// are locked; a link or a special file of a dead writer is unlinked itself, never followed. Removal
// walks below the folder's descriptor and never follows a link.
//
// Blocking disk calls; any thread. Failures are quiet: what cannot be looked at or removed stays.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace qm {

class TransferLeftovers {
public:
    // The writer a temporary name records.
    struct Writer {
        QByteArray boot;           // the first 8 hex digits of the kernel's boot id
        qint64 pid = 0;
        quint64 started = 0;       // the process's start time, in clock ticks since boot
        QByteArray machine;        // the first 8 hex digits of the machine id; empty in names made
                                   // before they carried one
    };

    static QByteArray prefix() { return QByteArrayLiteral(".quillmoor-copy-"); }
    // This process as a writer.
    static Writer self();
    // A running process as a writer; none when it is not running.
    static std::optional<Writer> writerOf(qint64 pid);
    // A fresh temporary name for `writer` (normally this process).
    static QByteArray temporaryName(const Writer& writer = self());
    // Whether the name starts with the prefix (a candidate; cheap, no disk access).
    static bool isTemporaryName(const QByteArray& name) { return name.startsWith(prefix()); }
    // Whether the writer is a live process now.
    static bool isAlive(const Writer& writer);

    // Whether the entry `name` of the open folder `folderFd` is a leftover of a dead run, judged
    // with the records kept in `records`.
    static bool isLeftover(int folderFd, const QByteArray& name, const QString& records = recordsFolder());
    // Removes those of `names` in `folder` that are leftovers; answers how many went.
    static int sweep(const QString& folder, const QList<QByteArray>& names, const QString& records = recordsFolder());
    // Looks at every entry of `folder` and removes the leftovers; answers how many went.
    static int sweep(const QString& folder, const QString& records = recordsFolder());

    // Records that `writer` (normally this process) writes temporary items into `folder` (once per
    // folder, at most recordLimit folders), in a file of the writer's own under `records` (normally
    // recordsFolder()), so that a later launch can sweep the folder should the writer die midway.
    static void recordFolder(const QString& folder, const QString& records = recordsFolder(),
                             const Writer& writer = self());
    // At launch: sweeps the folders that processes of this machine no longer running recorded,
    // then drops their records. A record that is not a regular file of this user is never read.
    // Answers how many leftovers went.
    static int sweepRecorded(const QString& records = recordsFolder());
    // "<cache folder>/Transfers".
    static QString recordsFolder();
    static constexpr int recordLimit = 4096;

    // Holds the lock that marks an item as being written; `fd` is the item's (the lock lives as
    // long as any descriptor of the same open file does). False when the lock is not available.
    static bool lockForWriting(int fd);
};

} // namespace qm
