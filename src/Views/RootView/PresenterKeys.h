#pragma once

// The window's key router for what shows over its content (QML type `PresenterKeys`): while its
// presenter queues anything, Escape and Return (or Enter) go to the head of the queue and nowhere
// else (`Presenter::answerHead`: the head's owner runs its cancel or its default action), so a sheet
// or a layer beneath never acts on them and no window shortcut on those keys runs behind them. With
// nothing queued the keys go their usual way (the folder's rows, a field). Two keys stay with the
// focused control even then: Return in a multi-line text (a new line) and either key in an open
// combo box list or a menu, opened by key or click (they close it). A held key answers once: its repeats are dropped.
//
// One per window, anywhere in it: it watches the window that holds it. `presenter` is the main
// window's unless set. Main thread. Nothing fails: without a window or a presenter it routes nothing.

#include "Core/Window/Presenter.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

namespace qm {

class PresenterKeys : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The presenter whose head takes the keys (a Presenter); none: the main window's.
    Q_PROPERTY(QObject* presenter READ presenterObject WRITE setPresenterObject NOTIFY presenterChanged)

public:
    explicit PresenterKeys(QQuickItem* parent = nullptr);
    ~PresenterKeys() override;

    QObject* presenterObject() const { return m_presenter.data(); }
    void setPresenterObject(QObject* presenter);

    // Whether the focused `item` keeps `key` for itself although something is queued.
    static bool focusKeeps(const QQuickItem* item, int key);

Q_SIGNALS:
    void presenterChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Presenter& target() const;
    bool routes(const QKeyEvent& key) const;

    QPointer<Presenter> m_presenter;
    QPointer<QQuickWindow> m_window;
};

} // namespace qm
