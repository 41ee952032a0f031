#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace qm {

// One running copy per user: a later start hands its arguments and working folder to the running
// copy over a local socket in the user's runtime folder, and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` is the socket's file name inside the runtime folder.
    explicit SingleInstance(QString name = QStringLiteral("quillmoor.sock"), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString socketPath(const QString& name);

    // Hands `arguments` to a running copy; true when one is there (this process should end).
    bool forward(const QStringList& arguments, const QString& workingFolder, int timeoutMs = 5000);
    // Becomes the running copy; false when the socket cannot be made (the program still runs).
    bool listen();
    bool isListening() const;
    void stop();

    static constexpr qint64 kMaxMessageBytes = 1 << 20;

Q_SIGNALS:
    void received(const QStringList& arguments, const QString& workingFolder);

private:
    void accept();
    void read(QLocalSocket* socket);

    QString m_path;
    QLocalServer* m_server = nullptr;
};

} // namespace qm
