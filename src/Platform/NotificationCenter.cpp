/*
 * Keeps a list of observers and hands them named notifications. post() calls deliver() directly on
 * the application's thread, or through the mailbox from another thread. The list is shared between
 * threads and guarded by `m_mutex`, which is released while observers run.
 */
#include "Platform/NotificationCenter.h"

#include "Platform/Mailbox.h"

#include <QCoreApplication>
#include <QThread>

namespace qm {

// Built once on first use and not deleted. That first use may come from another thread, hence the
// move to the application's thread.
NotificationCenter& NotificationCenter::shared()
{
    static NotificationCenter* center = [] {
        auto* c = new NotificationCenter;
        if (QCoreApplication::instance())
            c->moveToThread(QCoreApplication::instance()->thread());
        return c;
    }();
    return *center;
}

NotificationCenter::NotificationCenter() : m_mailbox(std::make_shared<Mailbox>(this)) {}

int NotificationCenter::addObserver(const QString& name, QObject* context, Observer observer)
{
    std::lock_guard lock(m_mutex);
    const int token = m_nextToken++;
    // A null QPointer could mean no context or a destroyed one; the extra flag tells them apart.
    m_entries.push_back(Entry{token, name, QPointer<QObject>(context), context != nullptr, std::move(observer)});
    return token;
}

void NotificationCenter::removeObserver(int token)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [token](const Entry& e) { return e.token == token; });
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo)
{
    Notification notification{name, userInfo};
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no main thread to wait for, so delivery happens on
    // the caller's.
    if (!app || QThread::currentThread() == app->thread()) {
        deliver(notification);
        return;
    }
    m_mailbox->post([this, notification] { deliver(notification); });
}

void NotificationCenter::deliver(const Notification& notification)
{
    // Copy the matching observers first: an observer may add or remove observers while it runs.
    std::vector<std::pair<int, Observer>> targets;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_entries, [](const Entry& e) { return e.hasContext && e.context.isNull(); });
        for (const Entry& e : m_entries) {
            if (e.name.isEmpty() || e.name == notification.name)
                targets.emplace_back(e.token, e.observer);
        }
    }
    for (auto& [token, observer] : targets) {
        // Looked up again by token, since an earlier observer may have removed this one or
        // destroyed its context. The lock ends before the call, because an observer that adds or
        // removes observers takes the same mutex.
        bool stillObserving = false;
        {
            std::lock_guard lock(m_mutex);
            for (const Entry& e : m_entries) {
                if (e.token == token) {
                    stillObserving = !(e.hasContext && e.context.isNull());
                    break;
                }
            }
        }
        if (stillObserving)
            observer(notification);
    }
    Q_EMIT posted(notification.name, notification.userInfo);
}

} // namespace qm

#include "moc_NotificationCenter.cpp"
