/*
 * Cuts a path at its last slash, after dropping trailing slashes, to get the two texts.
 */
#include "QueuedFileText.h"

namespace qm::QueuedFileText {

namespace {
QString trimmed(QString path)
{
    // Stops at one character, so "/" survives.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}
} // namespace

QString name(const QString& path)
{
    const QString clean = trimmed(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    const QString last = slash < 0 ? clean : clean.mid(slash + 1);
    return last.isEmpty() ? clean : last;
}

QString folder(const QString& path)
{
    const QString clean = trimmed(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    // A path without a slash also answers "/"; "/a/b/c.txt" goes on to give "b".
    if (slash <= 0)
        return QStringLiteral("/");
    return name(clean.left(slash));
}

} // namespace qm::QueuedFileText
