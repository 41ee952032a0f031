#include "ModalPresenter.h"

#include "Core/FolderView/ModalGate.h"

#include <QQuickWindow>

namespace qm {

ModalPresenter::ModalPresenter(QQuickItem* parent) : QQuickItem(parent) {}

ModalPresenter::~ModalPresenter()
{
    if (!m_announced.isEmpty() && ModalGate::shared().contains(m_announced))
        ModalGate::shared().announce(m_announced, false);
}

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

void ModalPresenter::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        m_window = value.window;
        sync();
    }
}

void ModalPresenter::sync()
{
    ModalGate& gate = ModalGate::shared();
    const bool want = m_presented && !m_name.isEmpty();
    if (!m_announced.isEmpty() && (!want || m_announced != m_name)) {
        if (gate.contains(m_announced))
            gate.announce(m_announced, false);
        m_announced.clear();
    }
    if (want) {
        gate.announce(m_name, true, m_window ? static_cast<QObject*>(m_window.data()) : this);
        m_announced = m_name;
    }
}

} // namespace qm
