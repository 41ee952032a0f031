#pragma once

// Opening a stored file for reading without ever blocking and, unless asked, without following a
// link. Only a regular file is opened: a FIFO, socket, device, folder or symbolic link in a store's
// place would block open() or read() for ever, or read someone else's data, so it is reported as
// not regular and never opened (a FIFO is opened non-blocking only to confirm what it is).
// A file in one of the program's top folders that cannot be used (OwnFolder::topFolderProblem) is
// Unreadable, with that problem as its error. Any thread; nothing is cached. Callers decide what to do with a file that is not regular; stores
// set it aside as they do an undecodable one.

#include <QByteArray>
#include <QString>

class QFile;

namespace qm {

class StoredFile {
public:
    enum class Status {
        Opened,       // a regular file, open for reading
        Missing,      // nothing at the path (or a folder on the way is missing)
        NotRegular,   // something other than a regular file: FIFO, socket, device, folder, link
        Unreadable,   // a regular file that cannot be opened (permissions, I/O error)
    };

    // Follow: a link to a regular file is read through (not for stores, whose links are refused).
    enum class Links { Refuse, Follow };

    // Opens `path` into `file` (read-only, close-on-exec, blocking reads restored once the file is
    // known to be regular). On any status but Opened `file` stays closed and `error` (when given)
    // receives the system's description.
    static Status openRegular(QFile& file, const QString& path, QString* error = nullptr,
                              Links links = Links::Refuse);

    struct Contents {
        Status status = Status::Missing;
        QByteArray bytes;   // the whole file when status is Opened and it fits `maxBytes`
        QString error;
        bool tooLarge = false;
    };
    // Reads the whole file; a file over `maxBytes` (when not negative) is not read: tooLarge.
    static Contents read(const QString& path, qint64 maxBytes = -1, Links links = Links::Refuse);
};

} // namespace qm
