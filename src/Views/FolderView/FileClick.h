#pragma once

// The click and key router for the views (QML singleton `FileClick`): row and cell delegates hand
// it their own left presses, releases, drags and keys with the item's path; it finds the record in
// the browser's listing, counts clicks and passes them to FileClickDispatcher::shared().
// Main thread; an unknown path is ignored.

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

#include "Core/FolderView/FileClickDispatcher.h"

class QQmlEngine;
class QJSEngine;

namespace qm {

class Browser;

class FileClick : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit FileClick(FileClickDispatcher& router, Browser& browser, QObject* parent = nullptr);
    static FileClick* create(QQmlEngine*, QJSEngine*);

    // A left press on the row or cell of `path` at window point (x, y); `modifiers` as the event's.
    // True when the router took a Ctrl or Shift click (the view does nothing more with it).
    Q_INVOKABLE bool press(const QString& path, qreal x, qreal y, int modifiers, bool inTable);
    Q_INVOKABLE void release();
    Q_INVOKABLE void drag(qreal x, qreal y);
    Q_INVOKABLE void pressElsewhere();
    Q_INVOKABLE void dragStarted();
    // A button inside a row (the heart) handled a click at window point (x, y).
    Q_INVOKABLE void claimClick(qreal x, qreal y);
    // A key event that reached the list (Keys.onPressed): true when used; set event.accepted to it.
    Q_INVOKABLE bool key(int key, int modifiers, const QString& text, bool editingText = false);
    // Opens the item as a double click does (Enter, or the row's open button with explicitPlay).
    Q_INVOKABLE void activate(const QString& path, bool explicitPlay = false);
    // The command palette ran an entry on a click: swallow that double click's second click.
    Q_INVOKABLE void swallowSecondClick();

private:
    FileClickDispatcher& m_router;
    Browser& m_browser;
    ClickCounter m_counter;
};

} // namespace qm
