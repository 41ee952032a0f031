#include "App/SingleInstance.h"

#include "Platform/NativePath.h"
#include "Platform/Paths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {
// Only a process of the same user may hand over arguments.
bool peerIsSameUser(QLocalSocket* socket)
{
    struct ucred cred {};
    socklen_t length = sizeof(cred);
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == getuid();
}

// Nobody is there: no socket file, or a file nobody accepts connections on. Anything else (a copy
// too busy to accept within the time) means a copy is alive.
bool nobodyThere(QLocalSocket::LocalSocketError error)
{
    return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError;
}
} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent)
    , m_path(socketPath(name))
{
}

SingleInstance::~SingleInstance() { stop(); }

QString SingleInstance::socketPath(const QString& name)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists()) {
        // No per-user runtime folder: our own cache folder is private to the user as well.
        folder = Paths::cacheFolder();
        Paths::ensureFolder(folder);
    }
    return folder + QLatin1Char('/') + name;
}

SingleInstance::Handover SingleInstance::handOver(const QStringList& arguments, const QString& workingFolder,
                                                  int timeoutMs)
{
    m_error.clear();
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(timeoutMs))
        return nobodyThere(socket.error()) ? Handover::NoRunningCopy : Handover::NoAnswer;
    QJsonObject message;
    message.insert(QStringLiteral("arguments"), QJsonArray::fromStringList(arguments));
    message.insert(QStringLiteral("cwd"), workingFolder);
    socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState) {
        if (!socket.waitForBytesWritten(timeoutMs))
            break;
    }
    // The running copy answers once it has read the request, also when it refuses it.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            break;
    }
    if (!socket.canReadLine()) {
        m_error = tr("The running copy did not answer.");
        return Handover::NoAnswer;
    }
    const QByteArray reply = socket.readLine().trimmed();
    if (reply == "ok")
        return Handover::Delivered;
    m_error = reply.startsWith("error: ") ? QString::fromUtf8(reply.mid(7)) : tr("Unexpected answer.");
    return Handover::Refused;
}

bool SingleInstance::someoneListens(const QString& path, int timeoutMs)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(timeoutMs)) {
        probe.abort();
        return true;
    }
    return !nobodyThere(probe.error());
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    // Without its socket a start cannot tell whether a copy runs: something else at the path (a
    // folder, a file, a FIFO, a link) stops the start rather than let two copies share the stores.
    m_inTheWay = false;
    struct stat st {};
    if (::lstat(NativePath::encode(m_path).constData(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
        m_inTheWay = true;
        m_error = tr("%1 is not a socket, so Quillmoor cannot tell whether it is already running. "
                     "Remove it and start again.").arg(m_path);
        return false;
    }
    // Listening with access options puts a new socket in place by renaming it over whatever is at
    // the path, so a live copy is looked for first: it keeps its socket, whatever became of this
    // start's hand-over. Only a socket nobody answers on (a copy that ended without cleaning up) goes.
    if (someoneListens(m_path))
        return false;
    QLocalServer::removeServer(m_path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::isListening() const { return m_server && m_server->isListening(); }

void SingleInstance::stop()
{
    if (!m_server)
        return;
    const auto connections = m_connections.keys();
    m_connections.clear();
    for (QLocalSocket* socket : connections) {
        socket->abort();
        socket->deleteLater();
    }
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Beyond the bound a start is told so (it must be able to finish writing to read that);
        // beyond twice the bound the connection is simply closed.
        if (m_connections.size() >= 2 * kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const bool tooMany = m_connections.size() >= kMaxConnections;
        Connection connection;
        connection.idle = new QTimer(socket);
        connection.idle->setSingleShot(true);
        connection.idle->setInterval(m_idleTimeout);
        m_connections.insert(socket, connection);
        const auto drop = [this, socket] {
            if (m_connections.remove(socket) == 0)
                return;
            socket->abort();
            socket->deleteLater();
        };
        connect(connection.idle, &QTimer::timeout, this, drop);
        connect(socket, &QLocalSocket::disconnected, this, drop);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connection.idle->start();
        if (tooMany)
            answer(socket, "error: too many requests at once\n");
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void SingleInstance::answer(QLocalSocket* socket, const QByteArray& reply)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->answered = true;
    it->idle->start();   // the sender closes once it has the answer; an idle one is closed here
    socket->write(reply);
    socket->flush();
}

void SingleInstance::read(QLocalSocket* socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    if (it->answered) {
        // The rest of a refused request is read and dropped, so that its sender can finish writing
        // and read the answer.
        socket->skip(socket->bytesAvailable());
        return;
    }
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxMessageBytes) {
            answer(socket, "error: the request is larger than 1 MiB\n");
            socket->skip(socket->bytesAvailable());
        }
        return;
    }
    const QByteArray line = socket->readLine();
    if (line.size() > kMaxMessageBytes) {
        answer(socket, "error: the request is larger than 1 MiB\n");
        socket->skip(socket->bytesAvailable());
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    const QJsonObject message = doc.object();
    const QJsonValue args = message.value(QStringLiteral("arguments"));
    if (!doc.isObject() || !args.isArray()) {
        answer(socket, "error: the request could not be read\n");
        return;
    }
    QStringList arguments;
    for (const QJsonValue& value : args.toArray())
        arguments.append(value.toString());
    answer(socket, "ok\n");
    Q_EMIT received(arguments, message.value(QStringLiteral("cwd")).toString());
}

} // namespace qm

#include "moc_SingleInstance.cpp"
