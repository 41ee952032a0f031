/*
 * Turns a path into text relative to a base folder by resolving both to their canonical form and
 * comparing them as strings.
 */
#include "Core/FolderView/PathCopier.h"

#include <QDir>
#include <QFileInfo>

namespace qm {

namespace {

QString resolved(const QString& path)
{
    // canonicalFilePath() is empty for a path that does not exist; cleaning the text is then the
    // best that can be compared.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

QString PathCopier::relative(const QString& path, const std::optional<QString>& base)
{
    const QString file = resolved(path);
    if (base) {
        QString folder = resolved(*base);
        // The closing slash keeps the match on whole components: base "/a/proj" gives "src/x.txt"
        // for "/a/proj/src/x.txt", but does not match "/a/project2/x.txt".
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        if (file.startsWith(folder) && file.size() > folder.size())
            return file.mid(folder.size());
    }
    // This uses the path as given, not the resolved one, so a link shows its own name and not its
    // target's.
    const QString clean = QDir::cleanPath(path);
    return clean.section(QLatin1Char('/'), -1);
}

} // namespace qm
