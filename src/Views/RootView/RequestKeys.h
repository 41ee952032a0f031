#pragma once

// What a request shown over a window does with Escape and Return (QML type `RequestKeys`): its owner
// names the request (`name`, an id of the presenter's catalogue) and answers `cancelled()` (Escape)
// and `confirmed()` (Return or Enter, its default action). They come only while that request is the
// head of the presenter's queue (the window's PresenterKeys hands the keys there), so a sheet that
// waits beneath another never acts on a key. `presenter` is the main window's unless set.
// Main thread; nothing fails.

#include "Core/Window/Presenter.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace qm {

class RequestKeys : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // The presenter the request is queued in (a Presenter); none: the main window's.
    Q_PROPERTY(QObject* presenter READ presenterObject WRITE setPresenterObject NOTIFY presenterChanged)

public:
    explicit RequestKeys(QObject* parent = nullptr);
    ~RequestKeys() override;

    const QString& name() const { return m_name; }
    void setName(const QString& name);
    QObject* presenterObject() const { return m_presenter.data(); }
    void setPresenterObject(QObject* presenter);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void nameChanged();
    void presenterChanged();
    void cancelled();
    void confirmed();

private:
    void follow();

    QString m_name;
    QPointer<Presenter> m_presenter;
    bool m_complete = false;   // the main window's presenter is looked up once the bindings are in
    QMetaObject::Connection m_link;
};

} // namespace qm
