#pragma once

// The file operations' user-visible texts are translated in one context, "FileOperations"; each file
// of the area that words a text calls tr() from here. Any thread (translation is read-only).

#include <QCoreApplication>
#include <QString>

namespace qm::operationtexts {

inline QString tr(const char* text)
{
    return QCoreApplication::translate("FileOperations", text);
}

} // namespace qm::operationtexts
