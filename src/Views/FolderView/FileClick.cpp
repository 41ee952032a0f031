/*
 * Turns the mouse and key events of the QML delegates into calls on one dispatcher. A press is
 * counted against the platform's double-click limits, its path is looked up in the browser's
 * listing, and the record found goes on with the count and modifiers. The click counter is the
 * only state that changes here between calls, so the presses of one double click have to reach the
 * same object.
 */
#include "FileClick.h"

#include "Core/Browser/Browser.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJSEngine>
#include <QStyleHints>

namespace qm {

namespace {

qint64 monotonicMs()
{
    // Started by the first call, so a reading means something only relative to another one, which
    // is all that click intervals need.
    static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
    return clock.elapsed();
}

} // namespace

FileClick::FileClick(FileClickDispatcher& router, Browser& browser, QObject* parent)
    : QObject(parent), m_router(router), m_browser(browser)
{
}

FileClick* FileClick::create(QQmlEngine*, QJSEngine*)
{
    static FileClick* instance = new FileClick(FileClickDispatcher::shared(), Browser::shared());
    // Without this the QML engine could claim and delete an object that the static pointer still
    // hands out.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

bool FileClick::press(const QString& path, qreal x, qreal y, int modifiers, bool inTable)
{
    const QPointF at(x, y);
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    // Counted before the lookup, so a press on an unlisted path enters the count too.
    const int count = m_counter.press(at, monotonicMs(), interval, distance);
    const auto row = m_browser.itemFor(path);
    if (!row) {
        m_router.pressElsewhere();
        return false;
    }
    const ClickPress event{at, count, Qt::KeyboardModifiers(modifiers), inTable};
    return m_router.press(m_browser, *row, event) == FileClickDispatcher::PressResult::taken;
}

void FileClick::release() { m_router.release(); }
void FileClick::drag(qreal x, qreal y) { m_router.drag(QPointF(x, y)); }
void FileClick::pressElsewhere() { m_router.pressElsewhere(); }
void FileClick::dragStarted() { m_router.dragStarted(); }
void FileClick::claimClick(qreal x, qreal y) { m_router.claimClick(QPointF(x, y)); }

bool FileClick::key(int key, int modifiers, const QString& text, bool editingText)
{
    KeyPress event;
    event.key = key;
    event.modifiers = Qt::KeyboardModifiers(modifiers);
    event.text = text;
    event.editingText = editingText;
    return m_router.key(m_browser, event);
}

void FileClick::activate(const QString& path, bool explicitPlay)
{
    if (const auto row = m_browser.itemFor(path))
        m_router.activate(m_browser, *row, explicitPlay);
}

void FileClick::swallowSecondClick()
{
    m_router.swallowSecondClick();
}

} // namespace qm

#include "moc_FileClick.cpp"
