#pragma once

// The user's shelves: named lists of paths gathered while browsing, one of them active and shown in
// the control panel's Shelf section. Owns the list and its user-defaults keys ("QVR.shelves",
// "QVR.activeShelf"), derives the active shelf's existing files and their total size off the main
// thread (a newer refresh cancels the older one; stale results are dropped by generation), follows
// moved files, prunes vanished ones (never those on a drive that is away) and carries the shelf
// actions of the interface. Main thread only; the list is encoded and stored on its writer "shelf".
// Unreadable stored shelves give one default shelf, and the bad bytes are copied once to
// "QVR.shelves.unreadable". Nothing here touches a file except moveActive(), through the queue.

#include "Platform/CancelToken.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Stores/Shelf.h"
#include "Core/Stores/ShelfServices.h"
#include "Models/FileItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace qm {

class Defaults;
class Mailbox;
class PathRelocation;
class SerialWriter;
class StorePrompter;

class ShelfStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString activeId READ activeIdText NOTIFY activeIdChanged)
    Q_PROPERTY(QStringList shelfNames READ shelfNames NOTIFY shelvesChanged)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY activeItemsChanged)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY totalBytesChanged)
    Q_PROPERTY(bool isCatchingDrag READ isCatchingDrag WRITE setCatchingDrag NOTIFY isCatchingDragChanged)
    Q_PROPERTY(QStringList highlighted READ highlightedList NOTIFY highlightedChanged)

public:
    static inline const QString key = QStringLiteral("QVR.shelves");
    static inline const QString activeKey = QStringLiteral("QVR.activeShelf");

    struct Options {
        int revealMs = 1600;
    };
    struct RevealRestore {
        bool wasOpen = false;
        ControlPanelStore::Layout layout;
    };

    ShelfStore(Defaults& store, ControlPanelStore& panel, StorePrompter& prompter, ShelfServices services,
               Options options, QObject* parent = nullptr);
    ~ShelfStore() override;

    static ShelfStore& shared();
    static void resetShared();   // tests: drains the writer and drops the shared instance
    static ShelfStore* existing();

    static QString defaultName();

    const QList<Shelf>& shelves() const { return m_shelves; }
    std::optional<QUuid> activeId() const { return m_activeId; }
    std::optional<Shelf> active() const;
    const QList<FileItem>& activeItems() const { return m_activeItems; }
    qint64 totalBytes() const { return m_totalBytes; }
    bool isCatchingDrag() const { return m_isCatchingDrag; }
    const QSet<QString>& highlighted() const { return m_highlighted; }
    const std::optional<RevealRestore>& revealRestore() const { return m_revealRestore; }
    const QHash<QUuid, QUuid>& movesInFlight() const { return m_movesInFlight; }
    // The derivation's generation; rises with every refresh.
    quint64 derivation() const { return m_generation; }

    // The active shelf's paths whose entry exists now (a link counts when its target exists).
    QStringList activePathsExisting() const;
    bool contains(const QString& path) const { return m_activePaths.contains(path); }

    void activate(const QUuid& id);
    void relocate(const std::function<std::optional<QStringList>(const QStringList&)>& relocation);
    void relocate(const PathRelocation& relocation);
    // Drops the active shelf's paths that are gone for good; the work runs off the main thread.
    void prune();

    // ---- actions ----
    QStringList add(const QStringList& paths, std::optional<QUuid> target = std::nullopt);
    void reveal(const QStringList& paths, std::optional<QUuid> target = std::nullopt);
    void remove(const QString& path);
    void requestClear();
    void clear();
    Shelf create(const QString& name);
    void rename(const QUuid& id, const QString& name);
    void requestDelete(const QUuid& id);
    void deleteShelf(const QUuid& id);
    void moveActive(const QString& folder);
    void settleMoves();
    void setCatchingDrag(bool catching);
    void endCatchingDrag();

    // QML conveniences.
    QString activeIdText() const;
    QStringList shelfNames() const;
    int activeCount() const { return int(m_activeItems.size()); }
    QStringList highlightedList() const;
    Q_INVOKABLE void addUrls(const QList<QUrl>& urls);
    Q_INVOKABLE void revealUrls(const QList<QUrl>& urls);
    Q_INVOKABLE void removeUrl(const QUrl& url);

    // Waits until every stored write handed to the writer has run.
    void drainWrites();

Q_SIGNALS:
    void shelvesChanged();
    void activeIdChanged();
    void activeItemsChanged();
    void totalBytesChanged();
    void isCatchingDragChanged();
    void highlightedChanged();
    void revealRestoreChanged();
    void pruned(int dropped);   // after a prune pass, with the number of paths it dropped

private:
    void load();
    void persist();
    void refreshDerived();
    void measureDerived(const QList<FileItem>& items, const CancelToken& cancel, quint64 generation);
    void setActiveId(std::optional<QUuid> id);
    void setShelves(QList<Shelf> shelves);
    void setHighlighted(QSet<QString> paths);
    void endReveal();
    qsizetype indexOf(const QUuid& id) const;
    qsizetype activeIndex() const;

    Defaults& m_store;
    ControlPanelStore& m_panel;
    StorePrompter& m_prompter;
    ShelfServices m_services;
    std::unique_ptr<SerialWriter> m_writer;
    std::shared_ptr<Mailbox> m_mailbox;

    QList<Shelf> m_shelves;
    std::optional<QUuid> m_activeId;
    QList<FileItem> m_activeItems;
    qint64 m_totalBytes = 0;
    bool m_isCatchingDrag = false;
    QSet<QString> m_highlighted;
    std::optional<RevealRestore> m_revealRestore;
    QSet<QString> m_activePaths;
    QHash<QUuid, QUuid> m_movesInFlight;
    QTimer* m_revealTimer = nullptr;

    CancelToken m_deriving;
    quint64 m_generation = 0;
    CancelToken m_pruning;
    quint64 m_pruneGeneration = 0;
};

} // namespace qm
