#pragma once

#include "GitSnapshotCache.h"

#include "Platform/CancelToken.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace qm {

class Mailbox;
class SerialQueue;

// The git state of the folder being browsed, for the repository chip and each row's badge: whether
// the folder lies in a working copy (`root`), its branch, the state of every changed path and how
// many changes there are. The browser calls `refresh` on every navigation (forced after a file
// operation); the read runs on one serial background queue (one git process at a time for the
// whole program), cancellable, and its result carries the request's number so that a superseded
// read publishes nothing. Outside a working copy, in a refused one, or without git, the model is
// empty: no badges, no error. Main thread only; every property notifies only on a real change.
class GitStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString root READ root NOTIFY rootChanged)
    Q_PROPERTY(bool isRepository READ isRepository NOTIFY rootChanged)
    Q_PROPERTY(QString branch READ branchText NOTIFY branchChanged)
    Q_PROPERTY(bool isReading READ isReading NOTIFY isReadingChanged)
    Q_PROPERTY(int changeCount READ changeCount NOTIFY changeCountChanged)
    Q_PROPERTY(bool statusKnown READ statusKnown NOTIFY statesChanged)

public:
    // Where git is and which folders may hold a working copy; tests give their own.
    struct Setup {
        std::optional<QString> executable; // none: no git, nothing is ever run
        QStringList roots;
        GitSnapshotCache* cache = nullptr; // none: the shared cache
    };
    static Setup defaultSetup();

    explicit GitStatus(Setup setup = defaultSetup(), QObject* parent = nullptr);
    ~GitStatus() override;

    static GitStatus& shared();

    // Starts a read for `folder` and returns at once; a repeated request for the same folder is
    // skipped unless `force` (which also empties the cache).
    void refresh(const QString& folder, bool force);

    // The state of `path` (absolute, symbolic links resolved) in the browsed working copy.
    std::optional<GitState> state(const QString& path) const;

    QString root() const { return m_root.value_or(QString()); }
    bool isRepository() const { return m_root.has_value(); }
    const std::optional<QString>& branch() const { return m_branch; }
    QString branchText() const { return m_branch.value_or(QString()); }
    bool isReading() const { return m_reading; }
    int changeCount() const { return m_changeCount; }
    bool statusKnown() const { return m_statusKnown; }
    const QHash<QString, GitState>& states() const { return m_states; }

Q_SIGNALS:
    void rootChanged();
    void branchChanged();
    void isReadingChanged();
    void statesChanged();
    void changeCountChanged();

private:
    void publish(const std::optional<GitSnapshot>& snapshot);
    void setReading(bool reading);

    Setup m_setup;
    std::unique_ptr<SerialQueue> m_queue;
    std::shared_ptr<Mailbox> m_mailbox;
    CancelToken m_cancel;
    quint64 m_generation = 0;
    std::optional<QString> m_lastFolder;
    std::optional<QString> m_root;
    std::optional<QString> m_branch;
    QHash<QString, GitState> m_states;
    bool m_statusKnown = true;
    bool m_reading = false;
    int m_changeCount = 0;
};

} // namespace qm
