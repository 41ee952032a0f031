/*
 * Keeps a set of presenter names, plus a second table tying some of them to an owner object. Names
 * come and go through announce() or setPresenters(), and watch() adds the automatic way out by
 * turning an owner's destruction or hiding into withdrawOwnedBy(). Every owner entry belongs to a
 * name in the set, so both tables have to change together.
 */
#include "Core/FolderView/ModalGate.h"

#include <QWindow>

#include <algorithm>

namespace qm {

ModalGate::ModalGate(QObject* parent) : QObject(parent) {}

ModalGate::~ModalGate() = default;

ModalGate& ModalGate::shared()
{
    // Allocated once and never deleted, so it stays usable while other objects are torn down at
    // exit.
    static ModalGate* gate = new ModalGate;
    return *gate;
}

QStringList ModalGate::presenterList() const
{
    QStringList out(m_presenters.begin(), m_presenters.end());
    std::sort(out.begin(), out.end());
    return out;
}

void ModalGate::setPresenters(const QSet<QString>& names)
{
    if (names == m_presenters)
        return;
    m_presenters = names;
    // A leftover owner entry would let that owner withdraw the name later, even after someone else
    // had announced it anew.
    for (auto it = m_owners.begin(); it != m_owners.end();) {
        if (!m_presenters.contains(it.key()))
            it = m_owners.erase(it);
        else
            ++it;
    }
    Q_EMIT presentersChanged();
}

void ModalGate::announce(const QString& name, bool presented, QObject* owner)
{
    if (presented) {
        m_presenters.insert(name);
        if (owner) {
            m_owners.insert(name, owner);
            watch(owner);
        }
    } else {
        m_presenters.remove(name);
        m_owners.remove(name);
    }
    Q_EMIT presentersChanged();
}

void ModalGate::withdrawOwnedBy(const QObject* owner)
{
    bool changed = false;
    // One owner may hold several names, so the loop runs to the end. erase() already returns the
    // next position, which is why only the other branch advances.
    for (auto it = m_owners.begin(); it != m_owners.end();) {
        if (it.value() == owner) {
            changed |= m_presenters.remove(it.key());
            it = m_owners.erase(it);
        } else {
            ++it;
        }
    }
    if (changed)
        Q_EMIT presentersChanged();
}

void ModalGate::watch(QObject* owner)
{
    // A second announcement with the same owner must not connect the signals twice.
    if (m_watched.contains(owner))
        return;
    m_watched.insert(owner);
    // By the time destroyed() arrives the owner is only a bare QObject, so the pointer serves
    // purely as a lookup key and is not dereferenced.
    const QObject* key = owner;
    connect(owner, &QObject::destroyed, this, [this, key] {
        // Forgetting the address matters because a later object may be allocated at the same one
        // and has to be watched afresh.
        m_watched.remove(key);
        withdrawOwnedBy(key);
    });
    if (auto* window = qobject_cast<QWindow*>(owner)) {
        // A hidden window stays watched, so it can be shown and announced again without new
        // connections.
        connect(window, &QWindow::visibleChanged, this, [this, key](bool visible) {
            if (!visible)
                withdrawOwnedBy(key);
        });
    }
}

} // namespace qm
