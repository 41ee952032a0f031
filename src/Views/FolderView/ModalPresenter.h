#pragma once

// A view's own sheet or popover, submitted to a window's presenter (QML type `ModalPresenter`):
// while `presented` is true and the window that holds this item shows, the request `name` is queued
// there, so the window's commands, its rows and its interaction lock keep still. It is withdrawn when
// `presented` turns false, when the window is hidden or closed (and submitted again when it shows with
// the sheet still up), and when this item goes away. `presenter` is the main window's unless set.
// Main thread.

#include "Core/Window/Presenter.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace qm {

class ModalPresenter : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool presented READ presented WRITE setPresented NOTIFY presentedChanged)
    // The presenter to submit to (a Presenter); none: the main window's.
    Q_PROPERTY(QObject* presenter READ presenterObject WRITE setPresenterObject NOTIFY presenterChanged)

public:
    explicit ModalPresenter(QQuickItem* parent = nullptr);
    ~ModalPresenter() override;

    const QString& name() const { return m_name; }
    void setName(const QString& name);
    bool presented() const { return m_presented; }
    void setPresented(bool presented);
    QObject* presenterObject() const { return m_presenter.data(); }
    void setPresenterObject(QObject* presenter);

Q_SIGNALS:
    void nameChanged();
    void presentedChanged();
    void presenterChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    Presenter& target() const;
    void withdraw();
    void sync();

    QString m_name;
    bool m_presented = false;
    QPointer<Presenter> m_presenter;
    QPointer<Presenter> m_submittedTo;   // where `m_submitted` is queued on our behalf
    QString m_submitted;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowShown;
};

} // namespace qm
