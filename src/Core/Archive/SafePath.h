#pragma once

// The rules that keep an archive's entry names inside the destination folder: how a name splits into
// components, which names are refused, whether a path lies inside a folder once links are resolved,
// and whether a symbolic link stays inside, by its text and then by following it on disk. Pure
// functions, safe on any thread; `contains` and `linkResolvesInside` read the file system as it is at
// the call. Nothing here fails: whatever cannot be judged counts as unsafe.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qm {

struct SafePath {
    // Split at "/", dropping empty pieces and "."; ".." is kept for the caller to judge.
    static QStringList components(const QString& name);
    // The components of an entry name, or none when it is empty, holds NUL, starts with "/", has no
    // component or has ".." anywhere.
    static std::optional<QStringList> safeComponents(const QString& name);
    // The same test on a name already split by `components`.
    static bool staysInside(const QString& name, const QStringList& components);
    // Whether `candidate` is `root` or lies below it, after links are resolved in both (the existing
    // part of each path is resolved, the rest standardised).
    static bool contains(const QString& root, const QString& candidate);
    // The same with the root already resolved (a run resolves its root once).
    static bool containsResolved(const QString& resolvedRoot, const QString& candidate);
    // Whether a link's target text stays inside the destination; `linkParts` are the link's own
    // components below the destination, its name last.
    static bool linkTargetStaysInside(const QString& target, const QStringList& linkParts);
    // Whether the link at `link`, following every link met on the way (at most 40 hops), ends inside
    // `root`.
    static bool linkResolvesInside(const QString& link, const QString& root);
    // The same, with `readLink` telling what each path on the way links to (none: not a link). A run
    // judges the links it has yet to give their names as though they had them.
    using LinkReader = std::function<std::optional<QString>(const QString& path)>;
    static bool linkResolvesInside(const QString& link, const QString& root, const LinkReader& readLink);

    // `path` with "." and ".." removed lexically and no trailing slash ("/" stays "/").
    static QString standardised(const QString& path);
    // `path` with links resolved in its longest existing prefix, then standardised.
    static QString resolved(const QString& path);
    // The destination text of the link at `path`; none when it is not a readable link.
    static std::optional<QString> readLink(const QString& path);
};

} // namespace qm
