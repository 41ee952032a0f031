#pragma once

// Texts print as text in failure messages. One definition for the tests that want it, so two test
// files compiled together never define it twice.

#include <QString>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
