#pragma once

// The two texts a copy-queue row shows of its path: the file's name and the name of the folder
// that holds it ("/" for a file at the root). Pure; any thread.

#include <QString>

namespace qm::QueuedFileText {

QString name(const QString& path);
QString folder(const QString& path);

} // namespace qm::QueuedFileText
