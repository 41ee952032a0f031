#pragma once

// The state behind the collection editor sheet: the name and description being typed and the
// picture in the cover well, kept in the sheet until the user saves. Saving creates or updates the
// collection and sets a newly chosen cover; it removes the stored cover only when the user removed
// it in the well (an edit whose cover could not be decoded keeps it). A chosen or dropped picture is
// decoded off the main thread; a newer choice makes an older pending one moot, and a file that is no
// picture leaves the well as it was. Main thread only.

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace qm {

class CollectionStore;
class Mailbox;

class CollectionEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString collectionId READ collectionId WRITE setCollectionId NOTIFY collectionIdChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY collectionIdChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY nameChanged)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY previewChanged)
    Q_PROPERTY(bool droppingCover READ droppingCover WRITE setDroppingCover NOTIFY droppingCoverChanged)
    Q_PROPERTY(bool coverRemoved READ coverRemoved NOTIFY previewChanged)

public:
    explicit CollectionEditorModel(QObject* parent = nullptr);
    ~CollectionEditorModel() override;

    // The store to edit in (the shared one unless set; tests and the gallery hand in their own).
    void setStore(CollectionStore* store);
    CollectionStore& store() const;

    QString collectionId() const;
    // Starts an edit of that collection (empty: a new one) from its stored name, note and cover.
    void setCollectionId(const QString& id);
    bool isEditing() const { return m_editing.has_value(); }
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString note() const { return m_note; }
    void setNote(const QString& note);
    bool canSave() const { return !m_name.trimmed().isEmpty(); }
    bool hasPreview() const { return !m_preview.isNull(); }
    const QImage& preview() const { return m_preview; }
    bool droppingCover() const { return m_droppingCover; }
    void setDroppingCover(bool dropping);
    bool coverRemoved() const { return m_coverRemoved; }
    std::optional<QString> pickedCover() const { return m_picked; }

    Q_INVOKABLE void adopt(const QUrl& url);
    Q_INVOKABLE void adoptFirst(const QList<QUrl>& urls);
    Q_INVOKABLE void removeCover();
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void collectionIdChanged();
    void nameChanged();
    void noteChanged();
    void previewChanged();
    void droppingCoverChanged();
    void adopted(bool ok);          // a chosen picture loaded (or not)
    void done(const QString& id);   // saved; the host closes the sheet
    void dismissed();               // cancelled; nothing stored

private:
    void showStoredCover();

    CollectionStore* m_store = nullptr;
    std::optional<QUuid> m_editing;
    QString m_name;
    QString m_note;
    QImage m_preview;
    std::optional<QString> m_picked;
    bool m_coverRemoved = false;
    bool m_droppingCover = false;
    quint64 m_adoption = 0;
    std::shared_ptr<Mailbox> m_mailbox;
    QMetaObject::Connection m_coverReady;
};

} // namespace qm
