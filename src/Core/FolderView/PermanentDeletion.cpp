/*
 * Words the question for a permanent deletion and carries the deletion out. question() only builds
 * the texts; asking it and calling run() after consent is up to the caller. run() hands remove()
 * to the work pool and brings the failed paths back through the mailbox.
 */
#include "Core/FolderView/PermanentDeletion.h"

#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"
#include "Platform/Trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

namespace qm {

PermanentDeletion::PermanentDeletion(QObject* parent)
    : QObject(parent), m_mailbox(std::make_shared<Mailbox>(this))
{
}

PermanentDeletion::~PermanentDeletion()
{
    // Closing the mailbox keeps a deletion still running from reporting to an object that is gone;
    // the deletion itself is not cancelled here.
    m_mailbox->close();
}

Confirmation PermanentDeletion::question(const QStringList& paths)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("PermanentDeletion", text); };
    Confirmation c;
    // first() is read only when there is exactly one path; an empty list takes the counted form.
    c.title = paths.size() == 1
        ? tr("Delete “%1” permanently?").arg(QFileInfo(paths.first()).fileName())
        : tr("Delete %lld items permanently?").replace(QStringLiteral("%lld"), QString::number(paths.size()));
    c.message = tr("You can’t undo this action.");
    c.acceptLabel = tr("Delete");
    c.destructive = true;
    return c;
}

QStringList PermanentDeletion::remove(const QStringList& paths)
{
    QStringList failed;
    for (const QString& path : paths) {
        // An item of a Trash goes with its record there (it says where the item came from), and
        // nothing of a Trash is deleted through a link.
        if (const auto place = Trash::placeOf(path); place && place->isEntry) {
            if (!Trash::erase(place->trashDir, place->name))
                failed.append(path);
            continue;
        }
        const QFileInfo info(path);
        bool ok = false;
        // The link test has to come first, because isDir() follows links and is true for a link to
        // a folder. A path that no longer exists also lands here, where remove() fails and the
        // path is reported.
        if (info.isSymLink() || !info.isDir())
            ok = QFile::remove(path);
        else
            ok = QDir(path).removeRecursively(); // removes links inside, never their targets
        if (!ok)
            failed.append(path);
    }
    return failed;
}

void PermanentDeletion::run(const QStringList& paths, std::function<void(const QStringList&)> done)
{
    // The work captures its own copy of the paths and not this object, so it can finish after the
    // object has been destroyed.
    Mailbox::runThenPost<QStringList>(
        workPool(), m_mailbox, [paths] { return remove(paths); },
        [done = std::move(done)](QStringList failed) {
            if (done)
                done(failed);
        });
}

} // namespace qm

#include "moc_PermanentDeletion.cpp"
