#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

// What the collection cover asks of the collection store: a collection's stored cover picture (when
// at hand), storing a picture file as its cover, and removing it. `changed` is called whenever a
// cover of any collection was decoded, set or removed. Main thread only.
class CollectionCoverStore {
public:
    virtual ~CollectionCoverStore() = default;
    virtual std::optional<QImage> cover(const QUuid& id) = 0;
    virtual void setCover(const QUuid& id, const QString& path, std::function<void(bool)> done) = 0;
    virtual void removeCover(const QUuid& id) = 0;
    virtual void onChanged(QObject* context, std::function<void(const QUuid&)> changed) = 0;

    static CollectionCoverStore* shared();
    static void setShared(std::shared_ptr<CollectionCoverStore> store);
};

// The logic of a collection's cover square: the stored picture or the fallback to the members' folder
// cover, and what a click, a drop or the menu asks of the store. A click and "Choose Cover…" open the
// desktop's file chooser (an image, one file, no folders) through the chooser the application installs;
// a drop keeps only the first local file address; after a change `coverChanged` tells the owner to
// list the collection again. Main thread only; a cancelled chooser, a drop of a file that is not an
// image, or a store that refuses changes nothing and says nothing.
class CollectionCoverModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString collectionId READ collectionId WRITE setCollectionId NOTIFY collectionChanged)
    Q_PROPERTY(bool hasCover READ hasCover NOTIFY pictureChanged)
    Q_PROPERTY(QImage picture READ picture NOTIFY pictureChanged)

public:
    // Shows the file chooser: title "Choose Cover", message, images only; the chosen path or nothing.
    using Chooser = std::function<std::optional<QString>(const QString& prompt, const QString& message)>;
    static void setChooser(Chooser chooser);

    explicit CollectionCoverModel(QObject* parent = nullptr);

    QString collectionId() const { return m_id.toString(QUuid::WithoutBraces); }
    void setCollectionId(const QString& id);
    bool hasCover() const { return m_picture.has_value(); }
    QImage picture() const { return m_picture.value_or(QImage()); }

    // A click or the menu's "Choose Cover…".
    Q_INVOKABLE void choose();
    // Dropped addresses: the first local file becomes the cover.
    Q_INVOKABLE void drop(const QList<QUrl>& urls);
    // The menu's "Remove Cover".
    Q_INVOKABLE void remove();

Q_SIGNALS:
    void collectionChanged();
    void pictureChanged();
    // A cover was stored or removed: the owner lists the open collection again.
    void coverChanged();

private:
    void refresh();
    void store(const QString& path);

    QUuid m_id;
    std::optional<QImage> m_picture;
};

} // namespace qm
