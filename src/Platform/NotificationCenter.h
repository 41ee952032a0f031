#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qm {

class Mailbox;

struct Notification {
    QString name;
    QVariantMap userInfo;
};

// Named notifications with a user-info map. A post from the main thread is delivered at once, in the
// order observers were added; a post from any other thread goes through the center's mailbox and is
// delivered on the main thread.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using Observer = std::function<void(const Notification&)>;

    static NotificationCenter& shared();

    // Observes `name` (an empty name observes every notification). The observation ends with
    // removeObserver(), or when `context` is destroyed. Returns a token for removeObserver().
    int addObserver(const QString& name, QObject* context, Observer observer);
    void removeObserver(int token);

    void post(const QString& name, const QVariantMap& userInfo = {});

Q_SIGNALS:
    // Emitted on the main thread for every delivered notification, after the observers ran.
    void posted(const QString& name, const QVariantMap& userInfo);

private:
    NotificationCenter();
    void deliver(const Notification& notification);

    struct Entry {
        int token;
        QString name;
        QPointer<QObject> context;
        bool hasContext;
        Observer observer;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    int m_nextToken = 1;
    std::shared_ptr<Mailbox> m_mailbox;   // the center lives on the main thread
};

} // namespace qm
