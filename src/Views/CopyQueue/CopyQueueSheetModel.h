#pragma once

// The paste sheet's state over the copy queue: its rows (ticked or not, present or missing, the
// file's size and picture facts once looked up), the toolbar's Select All / Select None / Clear
// Queue, the "Keep in queue after pasting" choice, and the paste into the folder shown. On opening
// it prunes the queue and ticks every entry; the files are looked up off the main thread
// (QueuedFileCheck) after opening and after every change of the queue, so a hung mount never holds
// the sheet up. A paste that copies nothing keeps the sheet open with `notice` saying why. Reads
// `CopyQueueLink::current()` and the window's browser (ChromeSources). Main thread.

#include "CopyQueueLink.h"
#include "PasteSelection.h"
#include "QueuedFileCheck.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace qm {

class Browser;

class CopyQueueSheetModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int chosenCount READ chosenCount NOTIFY changed)
    Q_PROPERTY(QString pasteLabel READ pasteLabel NOTIFY changed)
    Q_PROPERTY(bool canPaste READ canPaste NOTIFY changed)
    Q_PROPERTY(bool canSelectAll READ canSelectAll NOTIFY changed)
    Q_PROPERTY(bool canSelectNone READ canSelectNone NOTIFY changed)
    Q_PROPERTY(bool canReceive READ canReceive NOTIFY changed)
    Q_PROPERTY(QString destinationText READ destinationText NOTIFY changed)
    Q_PROPERTY(QString receiveHint READ receiveHint CONSTANT)
    Q_PROPERTY(bool keepsAfterPaste READ keepsAfterPaste WRITE setKeepsAfterPaste NOTIFY keepsAfterPasteChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool checked READ checked NOTIFY changed)   // the first look-up has answered

public:
    enum Role {
        EntryIdRole = Qt::UserRole + 1, NameRole, FolderRole, PathRole, ExistsRole, CheckedRole,
        LoadedRole, SizeLabelRole, FileSizeRole, ModifiedRole, IsDirectoryRole, IsPackageRole, KindRole
    };

    explicit CopyQueueSheetModel(QObject* parent = nullptr);
    CopyQueueSheetModel(CopyQueueLink* link, Browser* browser, QObject* parent = nullptr);

    int count() const { return int(m_entries.size()); }
    int chosenCount() const { return int(m_selection.chosen().size()); }
    QString pasteLabel() const { return PasteSelection::pasteLabel(chosenCount()); }
    bool canPaste() const { return m_selection.canPaste(canReceive()); }
    bool canSelectAll() const { return m_selection.canSelectAll(); }
    bool canSelectNone() const { return m_selection.canSelectNone(); }
    bool canReceive() const;
    QString destinationText() const;
    static QString receiveHint();
    bool keepsAfterPaste() const;
    void setKeepsAfterPaste(bool keeps);
    QString notice() const { return m_notice; }
    bool checked() const { return m_checked; }
    const PasteSelection& selection() const { return m_selection; }

    Q_INVOKABLE void toggle(int row);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void selectNone();
    Q_INVOKABLE void clearQueue();
    Q_INVOKABLE void remove(int row);
    // Pastes the ticked entries into the folder shown and closes the sheet; when nothing could be
    // pasted the sheet stays with its notice. Answers whether a job was started.
    Q_INVOKABLE bool paste();
    Q_INVOKABLE void cancel();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void changed();
    void keepsAfterPasteChanged();

private:
    void reload();
    void applyLooks(const QHash<QUuid, QueuedFileLook>& looks);
    QList<QUuid> ids() const;
    void setNotice(const QString& notice);
    void rowsChanged();

    QPointer<CopyQueueLink> m_link;
    QPointer<Browser> m_browser;
    QList<QueuedFile> m_entries;
    QHash<QUuid, QueuedFileLook> m_looks;
    PasteSelection m_selection;
    QueuedFileCheck m_check;
    QString m_notice;
    bool m_checked = false;
};

} // namespace qm
