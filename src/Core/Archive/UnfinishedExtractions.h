#pragma once

// The note that an extraction into a folder that already existed is under way, so that one killed
// midway (a crash, a power cut, a kill) is told at the next start: such a folder cannot be written
// aside and renamed in as a new one is, and what the run had written looks like a finished
// extraction. A run holds a `Mark` while it writes: a small file in the records folder naming the
// destination and the archive, locked (flock) for the run's life and removed when the run ends,
// whatever way it ends. At launch `collect` hands back the records nobody holds a lock on (their
// run died) and removes them.
//
// Any thread; blocking disk calls. The records folder is opened without following a link and used
// only when it is this user's; a record that is not a regular file of this user, or is garbage, is
// never believed. Failures are quiet: a run whose record cannot be written goes on without one.

#include "Platform/OwnFolder.h"
#include "Platform/OwnedFd.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace qm {

class UnfinishedExtractions {
public:
    struct Record {
        QString destination;   // the folder the run wrote into
        QString archive;
        bool operator==(const Record&) const = default;
    };

    // A run's record, present while the object lives.
    class Mark {
    public:
        Mark(OwnFolder folder, QByteArray name, int file);
        Mark(const Mark&) = delete;
        Mark& operator=(const Mark&) = delete;
        ~Mark();

    private:
        OwnFolder m_folder;
        QByteArray m_name;
        OwnedFd m_file;
    };

    // Records that a run writes `archive` into `destination`, under `records`; none when the record
    // could not be made.
    static std::unique_ptr<Mark> begin(const QString& records, const QString& destination, const QString& archive);
    // The records of runs that died, oldest name first; each is removed as it is read.
    static QList<Record> collect(const QString& records = folder());
    // "<cache folder>/Extractions".
    static QString folder();

    // A record without its contents yet is a run being born; one this old is a run that died first.
    static constexpr qint64 emptyAgeSeconds = 60;
};

} // namespace qm
