#pragma once

// The typed value of one synced setting as the account sync carries it: a flag, a signed 64-bit
// number, a text or an ordered list of texts. Two values are equal when they are of the same kind
// with equal contents (lists element by element, in order). A plain value: any thread.

#include <QString>
#include <QStringList>

#include <variant>

namespace qm {

using SyncValue = std::variant<bool, qint64, QString, QStringList>;

} // namespace qm
