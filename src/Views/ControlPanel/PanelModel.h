#pragma once

// The control panel's link to the shared models beyond its layout store: the tabs' badges and the
// busy mark (shelf paths, unfinished jobs, queued files), the tab click (additive with split on or
// Ctrl held), the stacked body's heights, and the Shelf tab's drop. One per panel; main thread.
// A drop it refuses (no local file, no shelf) changes nothing and is answered as refused.

#include "PanelRules.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class CopyQueueLink;
class FileOperationQueue;
class ShelfStore;

class PanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int shelfBadge READ shelfBadge NOTIFY badgesChanged)            // -1: none
    Q_PROPERTY(int operationsBadge READ operationsBadge NOTIFY badgesChanged)  // -1: none
    Q_PROPERTY(bool operationsBusy READ operationsBusy NOTIFY badgesChanged)

public:
    explicit PanelModel(QObject* parent = nullptr);
    PanelModel(ControlPanelStore* panel, ShelfStore* shelf, FileOperationQueue* queue, CopyQueueLink* copyQueue,
               QObject* parent = nullptr);

    int shelfBadge() const { return m_shelfBadge; }
    int operationsBadge() const { return m_operationsBadge; }
    bool operationsBusy() const { return m_busy; }

    // A click on a tab, with the keyboard modifiers held at the click.
    Q_INVOKABLE void tapTab(const QString& section, int modifiers);
    // Heights of the stacked sections (names) in a body of `bodyHeight` points.
    Q_INVOKABLE QVariantList stackHeights(const QStringList& sections, double bodyHeight) const;
    Q_INVOKABLE double stackAvailable(int sections, double bodyHeight) const;
    // Whether the Shelf tab would take a drag carrying `urls`.
    Q_INVOKABLE bool shelfTakes(const QList<QUrl>& urls) const;
    // The drop on the Shelf tab: the local files (the whole dragged selection when one of this
    // program's dragged files is dropped) go onto the active shelf. Answers whether it was taken.
    Q_INVOKABLE bool dropOnShelf(const QList<QUrl>& urls);

Q_SIGNALS:
    void badgesChanged();

private:
    void refresh();

    QPointer<ControlPanelStore> m_panel;
    QPointer<ShelfStore> m_shelf;
    QPointer<FileOperationQueue> m_queue;
    QPointer<CopyQueueLink> m_copyQueue;
    int m_shelfBadge = -1;
    int m_operationsBadge = -1;
    bool m_busy = false;
};

} // namespace qm
