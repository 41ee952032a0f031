/*
 * Keeps one named modal submitted to a presenter for as long as the item's properties and window
 * call for it. The setters and window changes all lead to sync(), which compares the wanted
 * presenter and name with the pair last submitted, withdraws the old pair if they differ, then
 * presents.
 */
#include "ModalPresenter.h"

#include "Core/Window/WindowPresenter.h"

#include <QQuickWindow>

namespace qm {

ModalPresenter::ModalPresenter(QQuickItem* parent) : QQuickItem(parent) {}

ModalPresenter::~ModalPresenter() { withdraw(); }

void ModalPresenter::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
    sync();
}

void ModalPresenter::setPresented(bool presented)
{
    if (presented == m_presented)
        return;
    m_presented = presented;
    Q_EMIT presentedChanged();
    sync();
}

void ModalPresenter::setPresenterObject(QObject* presenter)
{
    // An object of another type casts to null, which counts as no presenter set.
    auto* typed = qobject_cast<Presenter*>(presenter);
    if (typed == m_presenter)
        return;
    m_presenter = typed;
    Q_EMIT presenterChanged();
    sync();
}

void ModalPresenter::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // Drops the old window's connection first, so its visibility no longer drives this item.
        disconnect(m_windowShown);
        m_window = value.window;
        if (m_window)
            m_windowShown = connect(m_window, &QWindow::visibleChanged, this, &ModalPresenter::sync);
        sync();
    }
}

Presenter& ModalPresenter::target() const
{
    return WindowPresenter::chosenOrMain(m_presenter);
}

void ModalPresenter::withdraw()
{
    if (m_submittedTo && !m_submitted.isEmpty())
        m_submittedTo->withdraw(m_submitted);
    m_submittedTo = nullptr;
    m_submitted.clear();
}

void ModalPresenter::sync()
{
    // With no window, the name and flag alone decide.
    const bool want = m_presented && !m_name.isEmpty() && (!m_window || m_window->isVisible());
    Presenter* to = want ? &target() : nullptr;
    // Renaming from "a" to "b" withdraws "a" before "b" is presented.
    if (m_submittedTo != to || m_submitted != (want ? m_name : QString()))
        withdraw();
    if (want) {
        to->present(m_name, true);
        m_submittedTo = to;
        m_submitted = m_name;
    }
}

} // namespace qm

#include "moc_ModalPresenter.cpp"
