#pragma once

#include "Views/Components/CoverSource.h"
#include "Views/Components/FolderCoverModel.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class QTimer;

namespace qm {

// The main pane's cover colours: the reading of the cover its header shows (the folder cover's
// report, or, while a collection is open, the reading of the collection's own cover picture), made
// the window's colours through the cover source. The first reading is published at once; a later
// change 80 ms after it, so that a burst of navigation publishes only the last one; the pane going
// away clears the colours. Main thread only; a collection without a readable picture has no reading.
class CoverPublisher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The open collection's id; empty while a folder, the favourites or results show.
    Q_PROPERTY(QString collectionId READ collectionId WRITE setCollectionId NOTIFY collectionIdChanged)
    Q_PROPERTY(bool hasReading READ hasReading NOTIFY publishedChanged)

public:
    explicit CoverPublisher(QObject* parent = nullptr);
    ~CoverPublisher() override;

    QString collectionId() const { return m_collection.isNull() ? QString() : m_collection.toString(QUuid::WithoutBraces); }
    void setCollectionId(const QString& id);
    bool hasReading() const { return m_published.has_value(); }
    const std::optional<CoverSourceReading>& published() const { return m_published; }

    // The header's folder cover finished a report: its reading becomes the pane's folder reading.
    Q_INVOKABLE void takeFolderReading(qm::FolderCoverModel* cover);

    void setSettleDelay(std::chrono::milliseconds delay) { m_delay = delay; }

Q_SIGNALS:
    void collectionIdChanged();
    void publishedChanged();

private:
    std::optional<CoverSourceReading> current() const;
    void update();
    void publish();

    QUuid m_collection;
    std::optional<CoverSourceReading> m_folderReading;
    std::optional<CoverSourceReading> m_pending;
    std::optional<CoverSourceReading> m_published;
    bool m_shown = false;
    std::chrono::milliseconds m_delay{80};
    QTimer* m_settle = nullptr;
};

} // namespace qm
