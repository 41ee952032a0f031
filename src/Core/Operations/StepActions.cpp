/*
 * Carries out file steps and turns each result into a StepOutcome. perform() branches on the kind:
 * extraction is refused, trash goes through trashRefusal() to the Trash, and copy, move and rename
 * first settle the special cases (case-only rename, same place, vanished folder) before a transfer
 * to a name from uniqueURL(). trashRun() handles a list of Trash steps in three passes: reserve,
 * flush, complete. Nothing is remembered between calls, so the checks read the disk as it is at
 * that moment, and their order in perform() matters.
 */
#include "Core/Operations/StepActions.h"

#include "Core/Operations/OperationTexts.h"
#include "Platform/NativePath.h"

#include "Core/Operations/FileOperationQueue.h"
#include "Platform/FileTransfer.h"
#include "Platform/Trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QUuid>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace qm {

namespace {

using operationtexts::tr;

// EACCES usually means missing mode bits and EPERM a rule such as a sticky folder or an immutable
// file. Both tell the user the same thing, so they are tested together.
bool isPermission(int error)
{
    return error == EPERM || error == EACCES;
}

// An inode number is unique only within its device, so both fields must match for two paths to be
// the same item. Test `exists` first: two missing paths both hold 0 and 0 and would compare equal.
struct Identity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
};

Identity identityOf(const QString& path)
{
    struct stat st;
    // lstat reads a link itself, so a link and its target count as two different items. A failure
    // of whatever kind gives the empty identity.
    if (::lstat(NativePath::encode(path).constData(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino};
}

// Picks the wording from the most specific reason to the least: the Trash's own text for a
// permission error, then the transfer's message, then the text for the error code.
StepOutcome failureFor(const FileTransfer::Result& result, const QString& source)
{
    if (StepActions::isInTrash(source) && isPermission(result.error))
        return StepOutcome::failure(StepActions::trashDeniedText());
    const QString text = result.message.isEmpty() ? FileTransfer::errorText(result.error) : result.message;
    // A failure deep inside a folder names the item it met.
    const QString inside = source + QLatin1Char('/');
    // With source "/home/a/Project" and errorPath "/home/a/Project/src/x.txt" the reason starts
    // with "src/x.txt: ". The slash at the end of `inside` keeps a sibling such as
    // "/home/a/Project 2" from matching, and a failure on the source itself gets no prefix.
    if (result.errorPath.startsWith(inside))
        return StepOutcome::failure(result.errorPath.mid(inside.size()) + QStringLiteral(": ") + text);
    return StepOutcome::failure(text);
}

StepOutcome outcomeOf(const FileTransfer::Result& result, const QString& source)
{
    switch (result.status) {
    case FileTransfer::Result::Status::done: return StepOutcome::success(result.landed);
    case FileTransfer::Result::Status::cancelled: return StepOutcome::cancelled();
    case FileTransfer::Result::Status::failed: break;
    }
    // A failed transfer leaves the switch and gets its reason here; `source` is needed to shorten
    // the path of the item that failed.
    return failureFor(result, source);
}

// A rename that changes only the letter case of a name on a file system that folds case: the
// destination is the source itself, so the item passes through a temporary name.
StepOutcome caseOnlyRename(const QString& source, const QString& destination)
{
    // The temporary name stays in the same folder, so both hops are plain renames within one file
    // system. The UUID keeps it from meeting a name already there.
    const QString temporary = NativePath::folderOf(source) + QLatin1Char('/') + StepActions::caseRenamePrefix()
                              + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (const int error = FileTransfer::renameNoReplace(source, temporary); error != 0)
        return StepOutcome::failure(FileTransfer::errorText(error));
    if (const int error = FileTransfer::renameNoReplace(temporary, destination); error != 0) {
        // The second hop failed, so the item is sent back to its old name instead of staying under
        // the temporary one. The outcome reports the error of the second hop, not that of the way
        // back.
        FileTransfer::renameNoReplace(temporary, source);
        return StepOutcome::failure(FileTransfer::errorText(error));
    }
    return StepOutcome::success(destination);
}

} // namespace

QString StepActions::extractionStepText()
{
    return tr("An extraction can\u2019t be done one file at a time.");
}

QString StepActions::nowhereText()
{
    return tr("There is nowhere to put it.");
}

QString StepActions::trashDeniedText()
{
    return tr("Quillmoor isn\u2019t allowed to open the Trash, so it can\u2019t put this back. "
              "Restore it from the Trash in Files, or check the permissions of the Trash folder.");
}

QString StepActions::folderGoneText(const QString& folder)
{
    // The name is filled in after the translation, so the lookup key stays the same whatever the
    // folder is called.
    return tr("The folder \u201c%1\u201d is no longer there.").arg(NativePath::display(NativePath::nameOf(folder)));
}

QString StepActions::inTrashText()
{
    return tr("It is in the Trash already. Delete it permanently instead.");
}

QString StepActions::noLongerEmptyText()
{
    return tr("It is no longer empty, so it was left where it is.");
}

bool StepActions::isStillEmpty(const QString& path)
{
    const QByteArray native = NativePath::encode(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return false;
    if (S_ISREG(st.st_mode))
        return st.st_size == 0;
    // Links, sockets, pipes and devices have no notion of empty here and count as not empty.
    if (!S_ISDIR(st.st_mode))
        return false;
    // The path may have been swapped since the lstat: O_DIRECTORY and O_NOFOLLOW make the open
    // fail if it is now a link or something other than a folder. O_CLOEXEC keeps the descriptor
    // out of child processes.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    // On success the stream owns `fd` and closedir() closes it, so the explicit close belongs to
    // the failure branch alone.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || std::strcmp(name, ".DS_Store") == 0)
            continue;
        // One real entry settles the answer, so a large folder is not read to its end.
        empty = false;
        break;
    }
    ::closedir(dir);
    return empty;
}

bool StepActions::isInTrash(const QString& path)
{
    return Trash::placeOf(path).has_value();
}

bool StepActions::sameLocation(const QString& a, const QString& b)
{
    // Comparing names costs no disk access, so it comes before the two realpath calls.
    if (NativePath::nameOf(a) != NativePath::nameOf(b))
        return false;
    // Just the parents are resolved, since resolving the whole path would follow an item that is
    // itself a link. If "/home/a/link" points to "/data", then "/home/a/link/x" and "/data/x" are
    // the same place. A folder that realpath can't resolve is compared by its cleaned text.
    const auto resolved = [](const QString& folder) {
        char buffer[PATH_MAX];
        if (::realpath(NativePath::encode(folder).constData(), buffer))
            return NativePath::decode(QByteArrayView(buffer));
        return QDir::cleanPath(folder);
    };
    return resolved(NativePath::folderOf(a)) == resolved(NativePath::folderOf(b));
}

StepOutcome StepActions::moveOutOfTrash(const QString& source, const QString& target, const CancelToken& cancel,
                                        const Progress& progress)
{
    const FileTransfer::Result result =
        FileTransfer::move(source, [&] { return FileOperationQueue::uniqueURL(target); }, cancel, progress);
    if (!result.ok()) {
        // No isInTrash() test is needed, since perform() comes here just for sources inside the
        // Trash.
        if (isPermission(result.error))
            return StepOutcome::failure(trashDeniedText());
        return outcomeOf(result, source);
    }
    // The item is out: its record in the Trash goes too, so the Trash does not list a ghost.
    if (const auto place = Trash::placeOf(source); place && place->isEntry) {
        // For the entry "a.txt" this is "info/a.txt.trashinfo" in its Trash folder. The record
        // goes after the move has succeeded; removed earlier, a failed move would leave an item in
        // the Trash without its origin.
        const QByteArray info = NativePath::encode(place->trashDir + QStringLiteral("/info/") + place->name
                                                  + QStringLiteral(".trashinfo"));
        ::unlink(info.constData());
    }
    return StepOutcome::success(result.landed);
}

std::optional<QString> StepActions::trashRefusal(const OperationStep& step)
{
    // Trashed again, an item would take a second name in the Trash and leave its first record,
    // the one that says where it came from, without its file.
    if (isInTrash(step.source))
        return inTrashText();
    // The item is examined now, not when the step was made, because a folder may have gained a
    // file in between.
    if (step.onlyIfEmpty && !isStillEmpty(step.source))
        return noLongerEmptyText();
    if (step.guard)
        return step.guard->refusal(step.source);
    return std::nullopt;
}

QList<StepOutcome> StepActions::trashRun(const QList<OperationStep>& steps)
{
    QList<StepOutcome> out(steps.size(), StepOutcome::failure(QString()));
    // An empty slot marks a step that the first pass has already answered; the last pass skips it
    // and leaves its outcome alone.
    QList<std::optional<Trash::Reserved>> reserved(steps.size());
    QStringList trashDirs;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const OperationStep& step = steps[i];
        if (const auto refusal = trashRefusal(step)) {
            out[i] = StepOutcome::failure(*refusal);
            continue;
        }
        QString error;
        const auto target = Trash::targetFor(step.source, &error);
        if (target)
            reserved[i] = Trash::reserve(step.source, *target, false, &error);
        // Catches both failures, no target and no reservation, and `error` holds the reason from
        // whichever call gave up.
        if (!reserved[i]) {
            out[i] = StepOutcome::failure(error);
            continue;
        }
        // Collected once per folder: five items that go to two Trash folders lead to two flushes.
        if (!trashDirs.contains(reserved[i]->trashDir))
            trashDirs.append(reserved[i]->trashDir);
    }
    // No item goes before its info file is on disk: a folder whose flush fails moves nothing.
    QHash<QString, QString> unflushed;
    for (const QString& dir : trashDirs) {
        QString error;
        if (!Trash::flushInfo(dir, &error))
            unflushed.insert(dir, error);
    }
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (!reserved[i])
            continue;
        const Trash::Reserved& item = *reserved[i];
        // A failed flush decides first. Otherwise the item is checked again, since it may have
        // changed while the other items were reserved and flushed.
        const std::optional<QString> refusal =
            unflushed.contains(item.trashDir) ? unflushed.value(item.trashDir) : trashRefusal(steps[i]);
        if (refusal) {
            // complete() will not run for this item, so its reservation is given back here.
            Trash::release(item);
            out[i] = StepOutcome::failure(*refusal);
            continue;
        }
        QString error;
        const auto moved = Trash::complete(item, &error);
        out[i] = moved ? StepOutcome::success(moved->trashedPath) : StepOutcome::failure(error);
    }
    return out;
}

StepOutcome StepActions::perform(FileOperationKind kind, const OperationStep& step, const CancelToken& cancel,
                                 const Progress& progress)
{
    if (kind == FileOperationKind::extract)
        return StepOutcome::failure(extractionStepText());
    if (kind == FileOperationKind::trash) {
        if (const auto refusal = trashRefusal(step))
            return StepOutcome::failure(*refusal);
        QString error;
        const auto moved = Trash::moveToTrash(step.source, &error);
        if (!moved)
            return StepOutcome::failure(error);
        return StepOutcome::success(moved->trashedPath);
    }
    // Tested after extraction and trash, which need no destination. Below this point the optional
    // may be dereferenced.
    if (!step.destination)
        return StepOutcome::failure(nowhereText());
    const QString& source = step.source;
    const QString& destination = *step.destination;

    // A change of letter case only. On a file system that folds case the destination is the source
    // itself and needs the temporary name; where the two names are different items (case-sensitive
    // file systems), the ordinary path below keeps the other item and takes a free variant.
    if (kind == FileOperationKind::rename && source != destination
        && source.compare(destination, Qt::CaseInsensitive) == 0) {
        const Identity from = identityOf(source);
        const Identity to = identityOf(destination);
        if (from.exists && to.exists && from.dev == to.dev && from.ino == to.ino)
            return caseOnlyRename(source, destination);
    }
    // Copy is left out on purpose of this shortcut: a copy onto its own place goes on and lands
    // under a free name. For a move or rename there is nothing to do, so it succeeds without a
    // landed path.
    if ((kind == FileOperationKind::move || kind == FileOperationKind::rename) && sameLocation(source, destination))
        return StepOutcome::success();

    // Must come before makeFolders(), which would otherwise create the missing folder anew and
    // hide that the one the user chose is gone.
    if (step.intoStandingFolder) {
        const QString folder = NativePath::folderOf(destination);
        // Followed: a link the user dropped onto stands for the folder it names.
        struct stat st {};
        if (::stat(NativePath::encode(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return StepOutcome::failure(folderGoneText(folder));
    }
    if (const int error = FileTransfer::makeFolders(NativePath::folderOf(destination)); error != 0) {
        if (isInTrash(source) && isPermission(error))
            return StepOutcome::failure(trashDeniedText());
        return StepOutcome::failure(FileTransfer::errorText(error));
    }
    // Captures `destination` by reference, which holds because the transfers below return their
    // result before this function ends.
    const auto target = [&] { return FileOperationQueue::uniqueURL(destination); };
    if (kind == FileOperationKind::copy)
        return outcomeOf(FileTransfer::copy(source, target, cancel, progress), source);
    if (target() == source)
        return StepOutcome::success();
    // Placed after the folder checks so that they cover items put back from the Trash too. The
    // plain destination is passed on, as moveOutOfTrash() asks uniqueURL() itself.
    if (isInTrash(source))
        return moveOutOfTrash(source, destination, cancel, progress);
    return outcomeOf(FileTransfer::move(source, target, cancel, progress), source);
}

} // namespace qm
