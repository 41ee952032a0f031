#pragma once

// The jump request: whoever wants the dashboard to scroll to a piece and light it (the top bar's
// menu and Ctrl+1...5, the command palette, a card) sets `piece` and then adds one to `token`. The
// screen reacts to each new token, so a repeated request is still seen; a change of `piece` alone is
// none. A screen made after a request still honours it: it compares `token` with the last it took.
// Main thread; nothing fails.

#include <QObject>
#include <QString>

namespace qm {

class DashboardJump : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString piece READ piece NOTIFY pieceChanged)
    Q_PROPERTY(qint64 token READ token NOTIFY tokenChanged)
public:
    static DashboardJump& shared();
    QString piece() const { return m_piece; }
    qint64 token() const { return m_token; }
    void setPiece(const QString& piece);
    void setToken(qint64 token);
    // Both steps of a request, in order.
    Q_INVOKABLE void post(const QString& piece);

Q_SIGNALS:
    void pieceChanged();
    void tokenChanged();

private:
    QString m_piece;
    qint64 m_token = 0;
};

// The piece lit after a jump: `light` sets it and a new `pulse`, and clears it after `hold`
// milliseconds unless another lighting came in between (the pulse is the token). The pending clear
// belongs to the spotlight object and ends with it. Main thread.
class DashboardSpotlight : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString piece READ piece NOTIFY pieceChanged)
    Q_PROPERTY(qint64 pulse READ pulse NOTIFY pulseChanged)
public:
    static DashboardSpotlight& shared();
    QString piece() const { return m_piece; }
    qint64 pulse() const { return m_pulse; }
    Q_INVOKABLE void light(const QString& piece, int holdMs);

Q_SIGNALS:
    void pieceChanged();
    void pulseChanged();

private:
    void setPiece(const QString& piece);
    QString m_piece;
    qint64 m_pulse = 0;
};

} // namespace qm
