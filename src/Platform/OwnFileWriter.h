#pragma once

// The one way a file in the program's own folders is written (stores, caches, covers, the index and
// its journal's header, the login entry): the bytes go into a new hidden file made beside the name,
// exclusively and without following a link, are synced to the disk, and the new file is renamed
// over the name (renameat). Whatever was planted at the name (a link, a FIFO, someone's file) is
// replaced as a name: never opened, followed or written through. The folders from the program's own
// folder (support, cache, config) down to the file's are opened one by one without following a link,
// made (mode 0700) when missing, and used only when they are real folders of this user; folders
// above the program's own (~/.cache may well be a link) and the folder of a file outside them (the
// autostart folder) are the user's own business and followed.
//
// A write-only sequential device, used by one thread at a time; small writes are gathered. The bytes
// may also be written past it through handle() (the index's writer does, O_DIRECT). Nothing throws:
// open() or commit() answers false with errorString(); until commit() succeeds the old file stays
// whole, and a writer cancelled or destroyed uncommitted removes its new file.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <string_view>

namespace qm {

class OwnFolder;

class OwnFileWriter final : public QIODevice {
public:
    // Never: the name is taken only when nothing is there (a first copy that a later one never replaces).
    enum class Replace { Always, Never };
    // No: not synced before the rename, for a cache whose files a crash may lose (thumbnails).
    enum class Sync { Yes, No };

    // The file `path`; its folder is resolved and made when open() runs.
    explicit OwnFileWriter(const QString& path);
    // The entry `name` of a folder already opened without following links (its descriptor is copied).
    OwnFileWriter(const OwnFolder& folder, const QByteArray& name);
    ~OwnFileWriter() override;

    // Makes the new file (mode 0600). Only QIODevice::WriteOnly is accepted.
    bool open(OpenMode mode = QIODevice::WriteOnly) override;
    bool isSequential() const override { return true; }
    // Writes what is gathered, syncs, and renames the new file over the name; the device is closed.
    bool commit(Replace replace = Replace::Always, Sync sync = Sync::Yes);
    // Drops the new file; the old one stays as it was.
    void cancel();
    void close() override { cancel(); }
    // The new file's descriptor while open (-1 otherwise); bytes written past the device go in order
    // with the device's only when the device's own are flushed first (flushGathered()).
    int handle() const { return m_fd; }
    bool flushGathered();
    // The first error met (a failed write makes commit() fail), or 0.
    int systemError() const { return m_error; }

    // `bytes` (or `parts` one after another) as the whole new content of `path`.
    static bool writeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                          Replace replace = Replace::Always);
    static bool writeFile(const QString& path, std::initializer_list<std::string_view> parts,
                          QString* error = nullptr, Replace replace = Replace::Always);

    // Removes the new files that writers of earlier runs left when they were killed between open()
    // and commit(): regular files in `folders` or below (opened as OwnFolder does, links never
    // followed, a link never removed for what it names) named as open() names its new files and
    // last changed before this process started, so no writer of this run loses its file. Only the
    // one running copy of the program may call it. Answers how many went.
    static int sweepLeftovers(const QStringList& folders);
    // Whether `name` is one that open() gives its new files.
    static bool isLeftoverName(const QByteArray& name);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(const QString& what, int error);
    bool openFolder();
    void removeTemporary();

    QString m_path;          // empty when made from an open folder
    QByteArray m_name;       // the entry written, in the folder
    QByteArray m_temporary;  // the new file's name while it exists
    int m_dirFd = -1;
    int m_fd = -1;
    int m_error = 0;
    QByteArray m_gathered;
};

} // namespace qm
