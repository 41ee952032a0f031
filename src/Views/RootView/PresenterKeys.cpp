#include "PresenterKeys.h"

#include "Core/Window/WindowPresenter.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace qm {

PresenterKeys::PresenterKeys(QQuickItem* parent) : QQuickItem(parent) {}

PresenterKeys::~PresenterKeys()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void PresenterKeys::setPresenterObject(QObject* presenter)
{
    auto* typed = qobject_cast<Presenter*>(presenter);
    if (typed == m_presenter)
        return;
    m_presenter = typed;
    Q_EMIT presenterChanged();
}

Presenter& PresenterKeys::target() const
{
    return WindowPresenter::chosenOrMain(m_presenter);
}

void PresenterKeys::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = value.window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool PresenterKeys::focusKeeps(const QQuickItem* item, int key)
{
    const bool returnKey = key == Qt::Key_Return || key == Qt::Key_Enter;
    for (const QQuickItem* i = item; i; i = i->parentItem()) {
        // A multi-line editor takes Return as a new line; a field that answers Return itself (the
        // first run's address and code boxes, which sit under the first-run layer) says so with a
        // `keepsReturn` property.
        if (returnKey && i == item && (i->inherits("QQuickTextEdit") || i->property("keepsReturn").toBool()))
            return true;
        // An open menu holds the keys: its items, or the menu itself (opened by a click, before
        // any item is current).
        if (i->inherits("QQuickMenuItem") || (i->inherits("QQuickPopupItem") && i->parent() && i->parent()->inherits("QQuickMenu")))
            return true;
        if (i->inherits("QQuickComboBox")) {
            const auto* popup = i->property("popup").value<QObject*>();
            if (popup && popup->property("visible").toBool())
                return true;
        }
    }
    return false;
}

bool PresenterKeys::routes(const QKeyEvent& key) const
{
    const int k = key.key();
    if (k != Qt::Key_Escape && k != Qt::Key_Return && k != Qt::Key_Enter)
        return false;
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (target().queue().isEmpty())
        return false;
    return !m_window || !focusKeeps(m_window->activeFocusItem(), k);
}

// The window hears of a key before any item: first as a shortcut override (taking it keeps the
// window's shortcuts, a popup's Escape among them, from running behind the head), then as the press.
bool PresenterKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
        return QQuickItem::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!routes(*key))
        return false;
    key->accept();
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
        target().answerHead(key->key() != Qt::Key_Escape);
    return true;
}

} // namespace qm

#include "moc_PresenterKeys.cpp"
