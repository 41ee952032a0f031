#pragma once

// The process-wide record of the sheets and windows that views present on their own ("shelf" for
// the shelf editor, "shared" for the collection editor, or any name a presenter picks). While it
// holds a name the main window's menu commands are disabled, the root view locks interaction and the
// file list's click and key router stays idle.
//
// A set, not a count: announcing a name twice and withdrawing it once leaves it out. A name may be
// tied to an owner (a QObject, usually the presenting window): it is withdrawn when the owner is
// destroyed, and when the owner is a window, also when that window is hidden or closed, so a sheet
// that goes away without saying so never leaves the window locked.
//
// Main thread only. Nothing here fails.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

namespace qm {

class ModalGate : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList presenters READ presenterList NOTIFY presentersChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY presentersChanged)

public:
    explicit ModalGate(QObject* parent = nullptr);
    ~ModalGate() override;

    static ModalGate& shared();

    const QSet<QString>& presenters() const { return m_presenters; }
    QStringList presenterList() const; // sorted, for views
    bool isEmpty() const { return m_presenters.isEmpty(); }
    bool contains(const QString& name) const { return m_presenters.contains(name); }

    // Stores `names`; observers are told only when the set differs from the stored one. Owners of
    // names that leave are forgotten.
    void setPresenters(const QSet<QString>& names);

    // `presented` true inserts `name`, false removes it. Observers are told of every call, also of
    // one that leaves the set as it was. With an `owner`, the name is withdrawn when the owner is
    // destroyed or, for a QWindow, hidden; a later announcement without an owner keeps the old one.
    Q_INVOKABLE void announce(const QString& name, bool presented, QObject* owner = nullptr);

    // Withdraws every name tied to `owner` (one notification when any left).
    void withdrawOwnedBy(const QObject* owner);

Q_SIGNALS:
    void presentersChanged();

private:
    void watch(QObject* owner);

    QSet<QString> m_presenters;
    QHash<QString, const QObject*> m_owners;   // name -> owner
    QSet<const QObject*> m_watched;
};

} // namespace qm
