/*
 * Judges by text and by the file system whether names, paths and links stay inside a folder. Entry
 * names and link targets are first tested as plain text; `resolved` and `linkResolvesInside` then
 * take real links into account. Both end in `within`, which compares strings only, so its two
 * paths must already be resolved.
 */
#include "Core/Archive/SafePath.h"

#include <QFile>

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace qm {

QStringList SafePath::components(const QString& name)
{
    QStringList out;
    // For example "a//./b/" gives {"a", "b"}.
    for (const QString& piece : name.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (piece != QLatin1String("."))
            out.append(piece);
    return out;
}

std::optional<QStringList> SafePath::safeComponents(const QString& name)
{
    QStringList parts = components(name);
    if (!staysInside(name, parts))
        return std::nullopt;
    return parts;
}

// The raw name is needed as well, because splitting hides a leading slash: "/etc" becomes the
// harmless-looking {"etc"}. Only a whole ".." piece is refused, so "a..b" passes.
bool SafePath::staysInside(const QString& name, const QStringList& components)
{
    return !components.isEmpty() && !name.contains(QChar(0)) && !name.startsWith(QLatin1Char('/'))
           && !components.contains(QStringLiteral(".."));
}

// A ".." at the top is dropped, so "/a/../../b" gives "/b". The result starts with "/" even when
// `path` does not.
QString SafePath::standardised(const QString& path)
{
    QStringList stack;
    for (const QString& piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            if (!stack.isEmpty())
                stack.removeLast();
            continue;
        }
        stack.append(piece);
    }
    return QLatin1Char('/') + stack.join(QLatin1Char('/'));
}

QString SafePath::resolved(const QString& path)
{
    // realpath() needs the item to exist: resolve the longest existing prefix, keep the rest as text.
    QString head = standardised(path);
    QStringList tail;
    // Each failed round moves the last component from `head` to `tail`. If /d links to /srv/d and
    // holds no "new", "/d/new/x" is cut to "/d", which resolves to "/srv/d", and the answer is
    // "/srv/d/new/x".
    while (true) {
        char buffer[PATH_MAX];
        if (::realpath(QFile::encodeName(head).constData(), buffer)) {
            QString base = QFile::decodeName(buffer);
            if (!tail.isEmpty())
                base += (base.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + tail.join(QLatin1Char('/'));
            return standardised(base);
        }
        if (head == QLatin1String("/"))
            return standardised(path);
        const int cut = head.lastIndexOf(QLatin1Char('/'));
        tail.prepend(head.mid(cut + 1));
        head = cut <= 0 ? QStringLiteral("/") : head.left(cut);
    }
}

namespace {

bool within(const QString& root, const QString& candidate)
{
    if (candidate == root)
        return true;
    // The closing slash keeps "/a/bc" from counting as inside "/a/b"; root "/" already has one.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return candidate.startsWith(prefix);
}

} // namespace

bool SafePath::contains(const QString& root, const QString& candidate)
{
    return within(resolved(root), resolved(candidate));
}

// A root that still contains a link would not match, since the candidate is compared with its
// links resolved.
bool SafePath::containsResolved(const QString& resolvedRoot, const QString& candidate)
{
    return within(resolvedRoot, resolved(candidate));
}

bool SafePath::linkTargetStaysInside(const QString& target, const QStringList& linkParts)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')) || target.contains(QChar(0)))
        return false;
    // Targets count from the folder holding the link. For a link at {"a", "b", "l"} the stack
    // starts as {"a", "b"}: "../../x" ends at {"x"} and passes, while "../../../x" finds the stack
    // empty and is refused, even if later pieces would lead back in.
    QStringList stack = linkParts.mid(0, linkParts.size() - 1);
    for (const QString& piece : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            if (stack.isEmpty())
                return false;
            stack.removeLast();
            continue;
        }
        stack.append(piece);
    }
    return true;
}

std::optional<QString> SafePath::readLink(const QString& path)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    // readlink cuts long targets without an error, so a completely filled buffer may hold only
    // part of the text and is rejected.
    if (n < 0 || n >= ssize_t(sizeof buffer))
        return std::nullopt;
    return QFile::decodeName(QByteArray(buffer, int(n)));
}

bool SafePath::linkResolvesInside(const QString& link, const QString& root)
{
    return linkResolvesInside(link, root, [](const QString& path) { return SafePath::readLink(path); });
}

bool SafePath::linkResolvesInside(const QString& link, const QString& root, const LinkReader& readLink)
{
    const std::optional<QString> first = readLink(link);
    if (!first)
        return false;
    // The minimum of 1 keeps the slash for a link directly under "/".
    const QString folder = link.left(std::max<qsizetype>(link.lastIndexOf(QLatin1Char('/')), 1));
    QString current = first->startsWith(QLatin1Char('/')) ? QStringLiteral("/") : resolved(folder);
    QStringList pending = first->split(QLatin1Char('/'), Qt::SkipEmptyParts);
    int hops = 0;
    // Walks piece by piece as the kernel would, so ".." leaves the folder a link led to. With x
    // linking to "/q/z", the target "x/../y" ends at "/q/y", not beside x. A piece that `readLink`
    // does not report as a link is kept as text, whether or not it exists.
    while (!pending.isEmpty()) {
        const QString piece = pending.takeFirst();
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            const int cut = current.lastIndexOf(QLatin1Char('/'));
            current = cut <= 0 ? QStringLiteral("/") : current.left(cut);
            continue;
        }
        const QString before = current;
        current = current == QLatin1String("/") ? QLatin1Char('/') + piece : current + QLatin1Char('/') + piece;
        if (const std::optional<QString> next = readLink(current)) {
            // Ends loops such as two links pointing at each other. The starting link is not
            // counted, so 40 further links are followed and the next one fails.
            if (hops == 40)
                return false;
            ++hops;
            // A relative target replaces the link's own name, so it continues from the folder
            // before it; its pieces go ahead of those still pending.
            current = next->startsWith(QLatin1Char('/')) ? QStringLiteral("/") : before;
            pending = next->split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
        }
    }
    return within(resolved(root), current);
}

} // namespace qm
