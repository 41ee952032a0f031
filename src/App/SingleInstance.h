#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace qm {

// One running copy per user: a later start hands its arguments and working folder to the running
// copy over a local socket in the user's runtime folder, and ends. Main thread only.
// The running copy answers every request, "ok" or "error: <why>" (a request over the size limit, one
// that does not decode, too many at once); a connection that sends nothing whole within the idle
// time is closed. A start never removes the socket of a copy that still accepts connections, so a
// refused or unanswered hand-over never leads to a second copy, and a folder or file in the socket's
// place stops a start instead of letting it run as a second copy on the same stores.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` is the socket's file name inside the runtime folder.
    explicit SingleInstance(QString name = QStringLiteral("quillmoor.sock"), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString socketPath(const QString& name);
    QString path() const { return m_path; }

    enum class Handover {
        Delivered,       // the running copy took the request
        Refused,         // the running copy answered with an error (see error())
        NoAnswer,        // a copy accepted the connection but did not answer in time
        NoRunningCopy,   // nobody accepts connections on the socket
    };
    // Hands `arguments` to a running copy.
    Handover handOver(const QStringList& arguments, const QString& workingFolder, int timeoutMs = 5000);
    // True when a running copy took the request (this process should end).
    bool forward(const QStringList& arguments, const QString& workingFolder, int timeoutMs = 5000)
    {
        return handOver(arguments, workingFolder, timeoutMs) == Handover::Delivered;
    }
    QString error() const { return m_error; }

    // Becomes the running copy; false when the socket cannot be made or another copy answers on it
    // (its socket is then left alone), or when something that is not a socket holds the path
    // (pathInTheWay(); error() says so). Such a thing is never removed: it may be anything.
    bool listen();
    bool pathInTheWay() const { return m_inTheWay; }
    bool isListening() const;
    void stop();
    // Whether a process accepts connections at `path` now.
    static bool someoneListens(const QString& path, int timeoutMs = 1000);

    static constexpr qint64 kMaxMessageBytes = 1 << 20;
    static constexpr int kMaxConnections = 16;   // more are refused with an answer, twice as many closed
    static constexpr std::chrono::milliseconds kDefaultIdleTimeout{10000};
    // How long a connection may stay without sending a whole request (tests shorten it).
    void setIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }
    int openConnections() const { return int(m_connections.size()); }

Q_SIGNALS:
    void received(const QStringList& arguments, const QString& workingFolder);

private:
    struct Connection {
        QTimer* idle = nullptr;
        bool answered = false;   // the reply went out; what else arrives is read and dropped
    };
    void accept();
    void read(QLocalSocket* socket);
    void answer(QLocalSocket* socket, const QByteArray& reply);

    QString m_path;
    QString m_error;
    bool m_inTheWay = false;
    QLocalServer* m_server = nullptr;
    QHash<QLocalSocket*, Connection> m_connections;
    std::chrono::milliseconds m_idleTimeout = kDefaultIdleTimeout;
};

} // namespace qm
