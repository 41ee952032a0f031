#pragma once

// An account backend on 127.0.0.1 for the tests of the HTTPS client: the code sign-in, the token
// renewal, the user's row of "user_settings" with the per-user rule the real backend must keep (a
// token reads and writes only its own user's row and feed), and the change feed over a WebSocket on
// the same port. Its certificate comes from an authority made when the server is made (with the
// openssl tool, in a folder of the test's sandbox); no key is kept anywhere else. It can also play a
// hostile or broken backend: answer every request with a redirect, never answer, answer a byte at a
// time, refuse or fail token renewals, leave feed joins unanswered, push any message on the feed,
// and answer chosen requests with any bytes at all (`Fault`): a broken head, a body cut short, a
// connection closed or reset, a stream of hundreds of megabytes sent only as fast as the client
// reads it. Every stream has an end, so a server left running stops sending by itself.
// Main thread.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>

#include <chrono>

class QSslServer;
class QSslSocket;
class QWebSocket;
class QWebSocketServer;

namespace qmtest {

class LoopbackAccountServer : public QObject {
    Q_OBJECT
public:
    static inline const QString publishableKey = QStringLiteral("qm_publishable_loopback0000000000000000000000");

    // Makes the authority and the server's certificate in `folder`; `ok()` says whether it could.
    explicit LoopbackAccountServer(const QString& folder);
    ~LoopbackAccountServer() override;

    bool ok() const { return !m_certificate.isNull(); }
    // Listens on 127.0.0.1 (`port` 0: any free port; a restart passes the port it had).
    bool start(quint16 port = 0);
    // Closes the port and every connection, as a server that went away.
    void stop();
    quint16 port() const { return m_port; }
    QUrl base() const;
    QList<QSslCertificate> authority() const { return {m_authority}; }
    QString authorityFile() const { return m_authorityFile; }

    // The code last e-mailed to `email`, and the user an address signs in as.
    QString codeFor(const QString& email) const { return m_codes.value(email); }
    static QString userFor(const QString& email);
    // A session for `email` as the backend would answer a verified code: its access token.
    QString tokenFor(const QString& email);

    QByteArray row(const QString& userId) const { return m_rows.value(userId); }
    // Writes a row as another client would, and tells the feed.
    void putRow(const QString& userId, const QByteArray& rowJson);
    int feedSubscribers() const;
    // Every request line and body the server received, for looking for what must not be sent.
    const QList<QByteArray>& received() const { return m_received; }
    // Access tokens answered from now on expire after this many seconds.
    qint64 tokenLifetime = 3600;
    // The backend's clock, ahead of this computer's by this many seconds (behind when negative): a
    // session's "expires_at" is read on it, "expires_in" on none.
    qint64 clockAhead = 0;
    int refreshes = 0;
    // The sessions the backend still holds for a user (a logout ends one).
    int liveSessions(const QString& userId) const;

    // ---- a hostile or broken backend
    enum class Answering {
        normally,
        never,        // reads each request and sends nothing back
        dripping,     // sends the head of an answer, then one byte of its body every `dripInterval`
    };
    Answering answering = Answering::normally;
    std::chrono::milliseconds dripInterval{20};
    // When set, every request is answered "302 Found" to this address.
    QUrl redirectTo;
    // When set, a token renewal is answered with this HTTP status (and an error body).
    int refreshStatus = 0;
    // While false, feed joins get no answer.
    bool answerJoins = true;
    int joins = 0;
    // Sends `text` as it is to every feed socket of `userId`.
    void sendOnFeed(const QString& userId, const QString& text);

    // A broken answer to the requests whose path begins with `path`, in place of the real one.
    struct Fault {
        enum class Then {
            keep,     // the connection stays open for the next request (or for nothing more)
            close,    // closed in order once sent
            reset,    // reset (TCP RST) once sent
        };
        QString path;
        QByteArray raw;          // sent as it is, status line and head included; empty: nothing
        Then then = Then::keep;
        qint64 filler = 0;       // after `raw`, this many bytes of `fillerByte`, as fast as the client reads
        char fillerByte = ' ';
        int times = -1;          // how many requests it answers; -1: every one
    };
    QList<Fault> faults;
    // Requests a fault answered, and the filler bytes sent so far.
    int faulted = 0;
    qint64 fillerSent = 0;
    // The text of an answer: the status line, `head` (lines ending "\r\n"), a length, the body.
    static QByteArray rawAnswer(int status, const QByteArray& body, const QByteArray& head = "Content-Type: application/json\r\n");

private:
    struct Reply {
        int status = 200;
        QByteArray body = "{}";
    };
    struct Subscriber {
        QPointer<QWebSocket> socket;
        QString topic;
        QString user;
    };

    void accepted();
    void readRequests(QSslSocket* socket);
    bool answerFault(QSslSocket* socket, const QString& path);
    void streamFiller(QSslSocket* socket, qint64 left, char byte);
    Reply answer(const QByteArray& verb, const QUrl& url, const QHash<QByteArray, QByteArray>& headers,
                 const QByteArray& body);
    QByteArray session(const QString& email);
    void feedConnected();
    void feedMessage(QWebSocket* socket, const QString& text);
    void tellFeed(const QString& userId);

    QString m_folder;
    QString m_authorityFile;
    QSslCertificate m_authority;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QSslServer* m_server = nullptr;
    QWebSocketServer* m_feed = nullptr;
    quint16 m_port = 0;
    QList<QPointer<QSslSocket>> m_sockets;
    QList<Subscriber> m_subscribers;
    QHash<QString, QString> m_codes;      // email -> code
    QHash<QString, QString> m_access;     // access token -> user
    QHash<QString, QString> m_refresh;    // refresh token -> email
    QHash<QString, QByteArray> m_rows;    // user -> row JSON
    QList<QByteArray> m_received;
};

} // namespace qmtest
