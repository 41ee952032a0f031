#pragma once

#include <QIcon>
#include "Theme/PaintedImageItem.h"
#include <QtQml/qqmlregistration.h>

namespace qm {

// The icon of a file's type from the desktop's icon theme (not a symbol): the content type's own
// icon name, then its generic icon name, then the plain document icon, with Adwaita as the theme
// when the desktop names none and as the fallback theme otherwise. Give it `contentType` (a MIME
// name) or `fileName` (the type is guessed from the name alone, the file is never read). GUI thread.
class FileTypeIcon : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString contentType READ contentType WRITE setContentType NOTIFY iconChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY iconChanged)
    Q_PROPERTY(QString iconName READ iconName NOTIFY iconChanged)
public:
    explicit FileTypeIcon(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

protected:
    QString sharedLook() const override { return m_iconName; }   // the theme is the program's

public:

    QString contentType() const { return m_contentType; }
    void setContentType(const QString& v);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& v);
    QString iconName() const { return m_iconName; }

    // The theme icon for a content type and the name it was found under.
    static QIcon iconFor(const QString& contentType, QString* foundName = nullptr);
    static QString contentTypeOfName(const QString& fileName);

Q_SIGNALS:
    void iconChanged();

private:
    void resolve();

    QString m_contentType;
    QString m_fileName;
    QString m_iconName;
    QIcon m_icon;
};

} // namespace qm
