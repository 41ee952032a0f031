#include "Platform/PropertyListFormat.h"

#include <QFileInfo>
#include <QDir>
#include <QSaveFile>
#include <QStringList>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace qm {

using namespace plist;

// ---------------------------------------------------------------------------------------------
// Whole documents

QByteArray PropertyList::encode(const QVariant& value)
{
    PropertyListWriter writer;
    if (!writer.writeVariant(value))
        return {};
    return writer.finish();
}

QVariant PropertyList::decode(const QByteArray& bytes, QString* error)
{
    PropertyListReader reader;
    if (!reader.open(bytes, error))
        return {};
    return reader.root().toVariant();
}

bool PropertyList::writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(folder);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The write is buffered: a full disk shows only when the buffer goes out, and a commit does not
    // notice a failed flush of its own (it would put a truncated file in place of the good one).
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace qm
