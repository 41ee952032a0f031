/*
 * Rewrites paths by a batch of moves and hands that batch to the stores that hold paths. The
 * constructor indexes the moves by origin; `firstMove` looks a path and its parent folders up in
 * that index, and `relocated` repeats the lookup with a rising order until no later move applies.
 * Stores register in one list shared by the process, which `apply` prunes, copies, sorts by slot
 * and calls before it posts the notification that `fromUserInfo` reads back. That list has no
 * lock, so registering, unregistering and applying belong on the main thread.
 */
#include "Core/Operations/PathRelocation.h"

#include "Core/Operations/OperationBroadcasts.h"
#include "Platform/NotificationCenter.h"

#include <QPointer>
#include <QSet>
#include <QVariant>

#include <algorithm>

namespace qm {

namespace {

QString withoutTrailingSlash(const QString& path)
{
    // The size test keeps the root "/" from becoming an empty path.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        return path.left(path.size() - 1);
    return path;
}

struct Registration {
    int token;
    RelocationStore slot;
    QPointer<QObject> context;
    std::function<void(const PathRelocation&)> relocate;
};

// Main thread only, as every caller of apply is.
std::vector<Registration>& registrations()
{
    static std::vector<Registration> list;
    return list;
}

int& nextToken()
{
    static int token = 1;
    return token;
}

} // namespace

// The order of an entry is its place in `moves`, so skipped moves leave gaps. Entries under one
// origin are appended in rising order, which `firstMove` relies on.
PathRelocation::PathRelocation(const QList<PathMove>& moves)
{
    for (int i = 0; i < moves.size(); ++i) {
        const PathMove& move = moves[i];
        if (move.from == move.to)
            continue;
        m_byOrigin[withoutTrailingSlash(move.from)].append(Entry{i, withoutTrailingSlash(move.to)});
    }
}

// The earliest move wins, not the longest prefix. With 0: /a -> /b and 1: /a/x -> /c, the path
// /a/x meets move 1 first on the way up, but move 0 replaces it as the best match.
std::optional<PathRelocation::Match> PathRelocation::firstMove(const QString& path, int fromOrder) const
{
    std::optional<Match> best;
    int cut = path.size();
    while (cut > 0) {
        const QString prefix = path.left(cut);
        const auto it = m_byOrigin.constFind(prefix);
        if (it != m_byOrigin.constEnd()) {
            for (const Entry& entry : *it) {
                if (entry.order < fromOrder)
                    continue;
                if (!best || entry.order < best->order)
                    best = Match{entry.order, entry.to, int(prefix.size())};
                // Orders rise within the list, so the first entry not before `fromOrder` is the
                // smallest one here.
                break;
            }
        }
        // The next folder up: cut at the last "/" before `cut`; a "/" at the first place is no cut.
        const int slash = path.lastIndexOf(QLatin1Char('/'), cut - 1);
        if (slash <= 0)
            break;
        cut = slash;
    }
    return best;
}

// The order rises past each match, so a move applies at most once and a swap ends: with /a -> /b
// then /b -> /a, /a becomes /b and then /a again.
QString PathRelocation::relocated(const QString& path, int fromOrder) const
{
    QString current = path;
    int order = fromOrder;
    while (auto match = firstMove(current, order)) {
        current = match->replacement + current.mid(match->prefixLength);
        order = match->order + 1;
    }
    return current;
}

std::optional<QStringList> PathRelocation::relocate(const QStringList& paths) const
{
    if (isEmpty())
        return std::nullopt;
    QStringList out;
    out.reserve(paths.size());
    QSet<QString> seen;
    bool changed = false;
    for (const QString& path : paths) {
        const QString moved = relocated(path);
        if (moved != path)
            changed = true;
        // A duplicate counts as a change even if no path moved: with /a -> /b, the list /a/x, /b/x
        // becomes just /b/x.
        if (seen.contains(moved)) {
            changed = true;
            continue;
        }
        seen.insert(moved);
        out.append(moved);
    }
    if (!changed)
        return std::nullopt;
    return out;
}

// A null `context` looks like a destroyed one, so such a registration is dropped at the next
// `apply` without being called.
int PathRelocation::registerStore(RelocationStore slot, QObject* context,
                                  std::function<void(const PathRelocation&)> relocate)
{
    const int token = nextToken()++;
    registrations().push_back(Registration{token, slot, QPointer<QObject>(context), std::move(relocate)});
    return token;
}

void PathRelocation::unregisterStore(int token)
{
    auto& list = registrations();
    list.erase(std::remove_if(list.begin(), list.end(), [token](const Registration& r) { return r.token == token; }),
               list.end());
}

void PathRelocation::apply(const QList<PathMove>& moves)
{
    const PathRelocation relocation(moves);
    if (relocation.isEmpty())
        return;
    // Stores whose context is gone drop out; the rest run in slot order, then registration order.
    auto& list = registrations();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Registration& r) { return r.context.isNull(); }),
               list.end());
    // The loop runs over a copy, so a store may register or unregister from its callback without
    // breaking the iteration; the change counts from the next batch.
    std::vector<Registration> ordered = list;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Registration& a, const Registration& b) { return int(a.slot) < int(b.slot); });
    for (const Registration& registration : ordered) {
        // Checked again because an earlier callback may have destroyed this context.
        if (!registration.context.isNull() && registration.relocate)
            registration.relocate(relocation);
    }
    NotificationCenter::shared().post(OperationBroadcasts::pathsRelocated(),
                                      {{QStringLiteral("relocation"), QVariant::fromValue(relocation)}});
}

std::optional<PathRelocation> PathRelocation::fromUserInfo(const QVariantMap& userInfo)
{
    const QVariant value = userInfo.value(QStringLiteral("relocation"));
    if (!value.canConvert<PathRelocation>())
        return std::nullopt;
    return value.value<PathRelocation>();
}

} // namespace qm
