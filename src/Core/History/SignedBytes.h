#pragma once

#include <QString>

namespace qm {

// A signed byte count for growth sentences: "+" before a gain, the minus sign U+2212 before a loss,
// no sign for zero; the magnitude in the user's size units.
QString signedBytes(qint64 bytes);

} // namespace qm
