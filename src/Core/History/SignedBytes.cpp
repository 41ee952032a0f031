/*
 * Formats the magnitude of a byte change unsigned, then puts the sign in front.
 */
#include "Core/History/SignedBytes.h"
#include <limits>

#include "Core/Format/ByteFormat.h"

namespace qm {

QString signedBytes(qint64 bytes)
{
    if (bytes == 0)
        return ByteFormat::string(0);
    // Unsigned negation also covers the lowest qint64, whose magnitude 2^63 is then capped to fit.
    const quint64 magnitude = bytes < 0 ? quint64(0) - quint64(bytes) : quint64(bytes);
    const qint64 shown = magnitude > quint64(std::numeric_limits<qint64>::max())
                             ? std::numeric_limits<qint64>::max()
                             : qint64(magnitude);
    return (bytes > 0 ? QStringLiteral("+") : QString(QChar(0x2212))) + ByteFormat::string(shown);
}

} // namespace qm
