/*
 * Carries jump requests to the dashboard and keeps the piece lit for a while afterwards. Both
 * objects pair a piece with a growing number, so a repeat for the same piece still counts as new.
 */
#include "Core/DashboardGrid/DashboardJump.h"

#include <QPointer>
#include <QTimer>

namespace qm {

DashboardJump& DashboardJump::shared()
{
    static DashboardJump* instance = new DashboardJump;
    return *instance;
}

void DashboardJump::setPiece(const QString& piece)
{
    if (m_piece == piece)
        return;
    m_piece = piece;
    Q_EMIT pieceChanged();
}

void DashboardJump::setToken(qint64 token)
{
    if (m_token == token)
        return;
    m_token = token;
    Q_EMIT tokenChanged();
}

void DashboardJump::post(const QString& piece)
{
    // The piece is set first because tokenChanged is what starts a jump, and its listeners read
    // the piece then.
    setPiece(piece);
    setToken(m_token + 1);
}

DashboardSpotlight& DashboardSpotlight::shared()
{
    static DashboardSpotlight* instance = new DashboardSpotlight;
    return *instance;
}

void DashboardSpotlight::setPiece(const QString& piece)
{
    if (m_piece == piece)
        return;
    m_piece = piece;
    Q_EMIT pieceChanged();
}

void DashboardSpotlight::light(const QString& piece, int holdMs)
{
    setPiece(piece);
    const qint64 token = ++m_pulse;
    Q_EMIT pulseChanged();
    // Lit at pulse 1 and again at pulse 2, the first timer finds 2 and leaves the piece lit; the
    // second clears it. A negative hold becomes 0, which still clears from the event loop, not
    // within this call.
    QTimer::singleShot(std::max(holdMs, 0), this, [this, token] {
        if (m_pulse == token)
            setPiece(QString());
    });
}

} // namespace qm

#include "moc_DashboardJump.cpp"
