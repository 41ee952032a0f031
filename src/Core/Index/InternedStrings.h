#pragma once

// One shared copy of each of a small, recurring set of texts (the keys of a record's kind and
// extension maps), numbered: a compact map keeps a 32-bit number where it would keep a string.
//
// The table only grows and lives to the end of the process, so a text handed out by number stays
// valid for good. Numbers are handed out under a lock, each thread remembering the texts it asked for
// recently; texts are read without a lock. Past about 268 million different texts `number` says no
// (a map then keeps its strings as they are). Any thread.

#include <QString>
#include <QStringView>

#include <optional>

namespace qm {

class InternedStrings {
public:
    static std::optional<quint32> number(const QString& text);
    static const QString& text(quint32 number);
};

} // namespace qm
