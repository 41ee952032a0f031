#pragma once

// What the Privacy pane shows, read from the running program: the folders the index could not read,
// the state of each mounted disk's Trash as the dashboard last read it, and the sizes of the files
// the program keeps (index, daily readings, the last-opened cache, the remembered duplicate scan).
// Its two actions are forgetting the remembered duplicate scan (the dashboard is then built again)
// and showing the data folder in the file manager.
//
// One per pane, on the main thread. It follows the index's snapshot, volumes and dashboard, the
// history file and the duplicate-scan stamp. The last-opened cache's size is read on the pool (a
// link or anything but a plain file there counts as nothing) and shows "—" until it is in. A size
// that cannot be read shows the formatter's zero; without an index (a settings window shown before
// the main window made one) nothing is unreadable and no Trash is listed.

#include "Platform/Mailbox.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace qm {

struct TrashReading;

class PrivacyFacts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The index's unreadable folders: the protected ones (Desktop, Documents, Downloads) first, then
    // the others in path order.
    Q_PROPERTY(QStringList unreadableFolders READ unreadableFolders NOTIFY changed)
    // [{ name, state }] per mounted volume in the index's order; state: "denied", "readable",
    // "unknown" or "notMeasured".
    Q_PROPERTY(QVariantList trashRows READ trashRows NOTIFY changed)
    // Some reading, of any volume, was refused.
    Q_PROPERTY(bool trashDenied READ trashDenied NOTIFY changed)
    Q_PROPERTY(QString indexFile READ indexFile NOTIFY changed)
    Q_PROPERTY(QString historyFile READ historyFile NOTIFY changed)
    Q_PROPERTY(QString lastOpenedCache READ lastOpenedCache NOTIFY changed)
    Q_PROPERTY(QString duplicateScan READ duplicateScan NOTIFY changed)
    Q_PROPERTY(bool hasDuplicateScan READ hasDuplicateScan NOTIFY changed)
    // The folder the program keeps its files in, with the home folder written "~".
    Q_PROPERTY(QString dataFolder READ dataFolderText CONSTANT)
    // The user's number, which names each disk's own Trash folder (".Trash-1000").
    Q_PROPERTY(QString userId READ userId CONSTANT)

public:
    explicit PrivacyFacts(QObject* parent = nullptr);
    ~PrivacyFacts() override;

    QStringList unreadableFolders() const;
    QVariantList trashRows() const;
    bool trashDenied() const;
    QString indexFile() const;
    QString historyFile() const;
    QString lastOpenedCache() const;
    QString duplicateScan() const;
    bool hasDuplicateScan() const;
    QString dataFolderText() const;
    QString userId() const;

    // The state word of a volume's Trash row for its reading (none: not read yet).
    static QString trashState(const TrashReading* reading);
    // The size of the plain file at `path`, not following a link; 0 for anything else.
    static qint64 plainFileSize(const QString& path);
    // The folder that holds the index file: what "Show data folder" shows.
    static QString dataFolder();
    // Shows the data folder in the file manager, selected in its parent.
    static bool revealDataFolder();
    // The index file's size (0 when it cannot be read).
    static qint64 indexFileBytes();

    // Forgets the remembered duplicate scan; the dashboard is built again without it.
    Q_INVOKABLE void forgetDuplicateScan();
    // Shows the data folder in the file manager (selected in its parent).
    Q_INVOKABLE bool showDataFolder();
    // Reads the last-opened cache's size again (the pane asks each time it is shown).
    Q_INVOKABLE void readLastOpenedCache();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<Mailbox> m_mailbox;
    std::optional<qint64> m_lastOpened;
};

} // namespace qm
