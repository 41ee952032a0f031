#pragma once

// The copy-queue block at the top of the operations section: one row per gathered file (its name,
// its folder or "No longer on disk"), "Clear Queue", removing one entry, and the paste button that
// opens the paste sheet for the folder shown ("Paste into Music…", disabled with its reason while
// the window shows no plain folder). Whether each file is there is looked up off the main thread
// (QueuedFileCheck); a row shows as present until the answer comes. Reads the link of
// `CopyQueueLink::current()` and the window's browser (ChromeSources). Main thread; nothing fails.

#include "CopyQueueLink.h"
#include "QueuedFileCheck.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace qm {

class Browser;

class CopyQueueBlockModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString pasteLabel READ pasteLabel NOTIFY destinationChanged)
    Q_PROPERTY(bool canReceive READ canReceive NOTIFY destinationChanged)
    Q_PROPERTY(QString receiveHint READ receiveHint CONSTANT)

public:
    enum Role { EntryIdRole = Qt::UserRole + 1, NameRole, FolderRole, PathRole, ExistsRole };

    explicit CopyQueueBlockModel(QObject* parent = nullptr);
    CopyQueueBlockModel(CopyQueueLink* link, Browser* browser, QObject* parent = nullptr);

    int count() const { return int(m_entries.size()); }
    QString pasteLabel() const;
    bool canReceive() const;
    // The reason a control that needs a folder is disabled.
    static QString receiveHint();

    Q_INVOKABLE void clear();
    Q_INVOKABLE void remove(const QString& entryId);
    Q_INVOKABLE void openPicker();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool exists(const QUuid& id) const { return !m_missing.contains(id); }

Q_SIGNALS:
    void countChanged();
    void destinationChanged();

private:
    void reload();
    void applyLooks(const QHash<QUuid, QueuedFileLook>& looks);

    QPointer<CopyQueueLink> m_link;
    QPointer<Browser> m_browser;
    QList<QueuedFile> m_entries;
    QSet<QUuid> m_missing;
    QueuedFileCheck m_check;
};

} // namespace qm
