#pragma once

// The user-defaults store: typed values under string keys, kept in one binary property list
// ($XDG_CONFIG_HOME/Quillmoor/defaults.plist). Reads and changes work on the copy in memory from any
// thread and see a change at once; the file is written atomically on the store's own writer thread,
// changes coalesced over `writeDelay` (a burst of changes is one write), and flush() (also run by the
// destructor and at quit) puts what is pending on disk before it returns.
// A value of the wrong kind reads as missing. A file that cannot be decoded, or anything other than
// a regular file in its place (a FIFO, a socket, a link), is set aside
// ("defaults.unreadable-<seconds>.plist") and the store starts empty; it never overwrites or reads
// such a file. A folder in its place, or a file that cannot be read or set aside, stays as it is
// and changes are kept in memory only.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace qm {

class Defaults : public QObject {
    Q_OBJECT
public:
    static Defaults& shared();
    // Tests: drop the shared instance so that the next shared() reads the file again.
    static void resetShared();
    // Run when the application object goes: the shared store's pending change is written and its
    // writer thread stopped, so that none runs on into the process's exit.
    static void finishShared();

    static constexpr std::chrono::milliseconds defaultWriteDelay{500};

    explicit Defaults(const QString& filePath, QObject* parent = nullptr,
                      std::chrono::milliseconds writeDelay = defaultWriteDelay);
    ~Defaults() override;   // flushes

    QString filePath() const;
    bool contains(const QString& key) const;
    QStringList keys() const;
    QVariant value(const QString& key) const;   // invalid when missing

    // Typed reads: std::nullopt when missing or of another kind. Integers read as reals, and reals
    // with a whole value as integers; booleans read only as booleans; strings only as strings.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const;
    std::optional<double> realValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<QVariantList> arrayValue(const QString& key) const;
    std::optional<QVariantMap> dictionaryValue(const QString& key) const;
    std::optional<QStringList> stringListValue(const QString& key) const; // every element a string

    // Stores `value` (a property-list kind) and schedules a write. A value of another kind is
    // refused (nothing changes); an invalid QVariant removes the key. Storing the value already held
    // neither writes nor signals.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Writes a pending change now and waits for it (and for any write under way).
    void flush();
    // Writes what is pending and stops the writer thread (the shared store's, when the
    // application object goes: see shared()).
    void stopWriter();
    // How many times the file was written (each a whole, atomic write).
    int writeCount() const;

    // Whether the last load found an undecodable file and set it aside, and where.
    bool loadFailed() const;
    QString setAsidePath() const;
    // When the file could be neither read nor set aside: changes are kept in memory only, so that
    // the file on disk is never overwritten.
    bool isReadOnly() const;
    // Why the last load failed (empty when it did not).
    QString loadError() const;
    // Why the last write failed (a full or read-only disk, a folder gone): empty while writes
    // succeed. A failed write is tried again with the next change or flush.
    QString writeError() const;

Q_SIGNALS:
    void valueChanged(const QString& key);
    // A write failed after the last one succeeded: sent once for a run of failures, not for every
    // change tried again, from the writer thread.
    void writeFailed(const QString& reason);

private:
    void changedLocked();
    void writePending();

    struct State;
    std::unique_ptr<State> d;
    mutable std::mutex m_mutex;
    std::condition_variable m_flushWake;
};

} // namespace qm
