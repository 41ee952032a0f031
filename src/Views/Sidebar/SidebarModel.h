#pragma once

// What the sidebar shows and does: the window's browser (library places, devices and their free
// space, favourites, which pane is shown), the collection store's collections and the storage
// index's scanning flag, as QML properties; and the rows' actions (navigate, prewarm, show in the
// file manager, eject, pin, reorder, drop files on a collection, delete a collection).
//
// Main thread. Free space is read by the browser on its own thread, when a device is first listed and
// again every `spaceInterval` while it stays listed (a disk fills or empties while mounted), and
// arrives through deviceSpaceChanged; a collection drop is delivered after the drop handler has returned, with the
// copy modifier and the drag session's selection as they were at the drop. Failures (eject) come
// out as the signal ejectFailed(message, detail) (the window shows the browser's own as an alert);
// nothing else reports errors.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QSet>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class QTimer;

namespace qm {

class Browser;
class CollectionStore;
class StorageIndex;
struct Place;

class SidebarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList library READ library NOTIFY libraryChanged)
    Q_PROPERTY(QVariantList devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(QVariantList collections READ collections NOTIFY collectionsChanged)
    Q_PROPERTY(bool showStorage READ showStorage NOTIFY paneChanged)
    Q_PROPERTY(bool isFavoritesView READ isFavoritesView NOTIFY paneChanged)
    Q_PROPERTY(QString activeCollection READ activeCollection NOTIFY paneChanged)
    Q_PROPERTY(QString activePlaceId READ activePlaceId NOTIFY paneChanged)
    Q_PROPERTY(QString activeDeviceId READ activeDeviceId NOTIFY paneChanged)
    Q_PROPERTY(int favoritesCount READ favoritesCount NOTIFY favoritesCountChanged)
    Q_PROPERTY(bool showCounts READ showCounts NOTIFY showCountsChanged)
    Q_PROPERTY(bool isScanning READ isScanning WRITE setScanning NOTIFY isScanningChanged)

public:
    explicit SidebarModel(QObject* parent = nullptr);
    // Tests and the gallery: a model over their own browser, store and (optional) index.
    SidebarModel(Browser& browser, CollectionStore& store, StorageIndex* index, QObject* parent = nullptr);

    // "<available> free of <total>" in the file style, or empty when the total is below one byte.
    static QString freeSpaceText(qint64 available, qint64 total);
    // A device is active while the location (links resolved) is its root or inside it.
    static bool isInside(const QString& resolvedLocation, const QString& root);

    // How often the listed devices' free space is read again: the storage index's volume interval.
    static constexpr std::chrono::milliseconds spaceInterval{10000};
    // Tests: a shorter interval.
    void setSpaceInterval(std::chrono::milliseconds interval);

    QVariantList library() const { return m_library; }
    QVariantList devices() const { return m_devices; }
    QVariantList collections() const { return m_collections; }
    bool showStorage() const;
    bool isFavoritesView() const;
    QString activeCollection() const;
    QString activePlaceId() const { return m_activePlace; }
    QString activeDeviceId() const { return m_activeDevice; }
    int favoritesCount() const;
    bool showCounts() const;
    bool isScanning() const { return m_scanning; }
    // Follows the storage index; the gallery sets it to show the spinner.
    void setScanning(bool scanning);

    Q_INVOKABLE void showDashboard();
    Q_INVOKABLE void showFavorites();
    Q_INVOKABLE void open(const QString& path);
    Q_INVOKABLE void prewarm(const QString& path);
    Q_INVOKABLE void cancelPrewarm();
    Q_INVOKABLE void showInFileManager(const QString& path);
    Q_INVOKABLE void removePinned(const QString& placeId);
    Q_INVOKABLE void eject(const QString& placeId);
    Q_INVOKABLE void pinFolder(const QUrl& folder);
    Q_INVOKABLE void reorder(int from, int to);
    Q_INVOKABLE void showCollection(const QString& id);
    Q_INVOKABLE void reloadCollectionIfShown(const QString& id);
    Q_INVOKABLE void removeCover(const QString& id);
    // The cover picture the store has decoded for a collection, null when none: read by the row as a
    // typed picture (the same picture inside a row's map reached QML as an invalid value).
    Q_INVOKABLE QImage coverPicture(const QString& id) const;
    Q_INVOKABLE void setCover(const QString& id, const QUrl& picture);
    // Files dropped on a collection row: local files only, widened to the dragged selection; the
    // drag session ends now, the files join the collection after this call has returned.
    Q_INVOKABLE void dropOnCollection(const QString& id, const QList<QUrl>& urls);
    // Deletes (asking first when it holds files); when it was the one shown, the window goes back
    // to the folder it was at.
    Q_INVOKABLE void deleteCollection(const QString& id);

Q_SIGNALS:
    void libraryChanged();
    void devicesChanged();
    void collectionsChanged();
    void paneChanged();
    void favoritesCountChanged();
    void showCountsChanged();
    void isScanningChanged();
    void ejectFailed(const QString& message, const QString& detail);
    // A collection drop was handed to the store (tests, and the row's own feedback).
    void dropDelivered(const QString& id, const QStringList& paths);

private:
    void connectSources();
    void rebuildLibrary();
    void rebuildDevices();
    void readDeviceSpace();
    void rebuildCollections();
    void updateActive();
    std::optional<Place> placeById(const QString& id, bool device) const;

    QPointer<Browser> m_browser;
    QPointer<CollectionStore> m_store;
    QPointer<StorageIndex> m_index;
    QVariantList m_library;
    QVariantList m_devices;
    QVariantList m_collections;
    QString m_activePlace;
    QString m_activeDevice;
    bool m_scanning = false;
    QSet<QString> m_spaceAsked;
    QTimer* m_spaceTimer = nullptr;
    QSet<QUuid> m_coversAsked;   // covers whose decode was started since they last changed
};

} // namespace qm
