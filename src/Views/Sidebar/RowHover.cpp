/*
 * Keeps the id of the one hovered row together with the callback that takes its hover look away.
 * enter(), exit() and clear() end in store(), which signals only when the id differs. exit() drops
 * the callback without running it, while clear() and the enter() of a different row run it.
 */
#include "Views/Sidebar/RowHover.h"

#include <QQmlEngine>

namespace qm {

RowHover& RowHover::shared()
{
    static RowHover* instance = new RowHover(nullptr);
    return *instance;
}

RowHover* RowHover::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

void RowHover::store(std::optional<QString> id, std::function<void()> release)
{
    const bool changed = id != m_id;
    m_id = std::move(id);
    m_release = m_id ? std::move(release) : std::function<void()>();
    if (changed)
        Q_EMIT hoveredIdChanged();
}

void RowHover::enter(const QString& id, std::function<void()> release)
{
    // The previous row drops its look before the new one is recorded; the same row re-entering
    // only replaces its callback.
    if (m_id && *m_id != id) {
        // Emptied before the call, so a callback that itself calls clear() does not run a second
        // time.
        const std::function<void()> previous = std::exchange(m_release, {});
        if (previous)
            previous();
    }
    store(id, std::move(release));
}

void RowHover::enter(const QString& id)
{
    enter(id, [this, id] { Q_EMIT released(id); });
}

void RowHover::exit(const QString& id)
{
    if (m_id == id)
        store(std::nullopt, {});
}

void RowHover::clear()
{
    const std::function<void()> release = std::exchange(m_release, {});
    if (release)
        release();
    store(std::nullopt, {});
}

} // namespace qm

#include "moc_RowHover.cpp"
