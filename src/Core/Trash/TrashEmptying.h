#pragma once

#include "Core/Index/IndexRecords.h"
#include "Core/Trash/TrashEmptier.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

// The Empty Trash sheet's model: measures a volume's Trash for the question, runs one emptying at
// a time off the main thread, publishes the last result and announces the change.
class TrashEmptying : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEmptying READ isEmptying NOTIFY isEmptyingChanged)
    Q_PROPERTY(bool hasLast READ hasLast NOTIFY lastChanged)
public:
    using VolumesSource = std::function<QList<VolumeIdentity>()>;

    static TrashEmptying& shared();
    static void resetShared();   // tests

    explicit TrashEmptying(QObject* parent = nullptr);
    ~TrashEmptying() override;

    // The volumes whose Trash folders may be emptied (besides the home Trash), read on the main
    // thread. Unset, the mounted external volumes are read when an emptying starts.
    void setVolumesSource(VolumesSource source);
    // The XDG data folder the home Trash lies in (tests point it elsewhere).
    void setDataHome(const QString& dataHome);
    // How one Trash folder is emptied, off the main thread (TrashEmptier::empty unless set): the
    // picture tool sets a fixed outcome, such as a refusal this machine cannot produce.
    using Emptier = std::function<TrashEmptyResult(const QString& trashAt, const QStringList& known,
                                                   const std::optional<QSet<QByteArray>>& only)>;
    void setEmptier(Emptier emptier);

    // Measures the Trash of `volume` for the confirmation; `done` runs on the main thread.
    void contentsNow(const VolumeIdentity& volume, std::function<void(TrashContents)> done);
    // Empties the Trash of `volume`; the outcome lands in last(). Ignored while one runs. Given the
    // contents the question named, only the items that measurement saw are removed.
    void empty(const VolumeIdentity& volume, const std::optional<TrashContents>& asked = std::nullopt);
    // Forgets the last result (the sheet does so when it appears and goes), unless one runs.
    void clearLast();

    bool isEmptying() const { return m_isEmptying; }
    bool hasLast() const { return m_last.has_value(); }
    const std::optional<TrashEmptyResult>& last() const { return m_last; }

Q_SIGNALS:
    void isEmptyingChanged();
    void lastChanged();

private:
    QStringList pathsFor(const VolumeIdentity& volume) const;

    VolumesSource m_volumes;
    QString m_dataHome;
    Emptier m_emptier;
    std::shared_ptr<class Mailbox> m_mailbox;   // the measuring and emptying tasks' results
    bool m_isEmptying = false;
    std::optional<TrashEmptyResult> m_last;
};

} // namespace qm
