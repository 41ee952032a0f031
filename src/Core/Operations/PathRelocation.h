#pragma once

// A batch of path moves that every store of file paths applies to its own lists, so that
// collections, shelves, the copy queue, favourites and the last folder follow items the user moved
// or renamed inside the program. Undo uses the same rule to find where landed items are now.
//
// Matching goes by whole path components: a move /a -> /b changes /a and /a/x but not /ab. Chains
// are followed in the order the moves were made (/a -> /b then /b -> /c turns /a/x into /c/x).
//
// A value type, built and applied on the main thread; relocating is pure and safe on any thread.
// Stores register once; `apply` hands a batch to the collections store, then the shelf store, then
// the copy queue (then any other registered store), and then posts ".pathsRelocated" with the
// relocation in its user info, so that a listener never sees a relocation before the stores do.

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qm {

struct PathMove {
    QString from;
    QString to;
    bool operator==(const PathMove&) const = default;
};

// The stores that follow relocations, in the order they are handed a batch.
enum class RelocationStore { collections = 0, shelves = 1, copyQueue = 2, other = 3 };

class PathRelocation {
public:
    PathRelocation() = default;
    explicit PathRelocation(const QList<PathMove>& moves);

    bool isEmpty() const { return m_byOrigin.isEmpty(); }

    // The relocated list (duplicates dropped, first kept), or none when nothing changed.
    std::optional<QStringList> relocate(const QStringList& paths) const;
    // One path relocated by the moves of order `fromOrder` and later.
    QString relocated(const QString& path, int fromOrder = 0) const;

    // Registers a store's relocation, called on the main thread for every applied batch until the
    // returned token is unregistered or `context` is destroyed.
    static int registerStore(RelocationStore slot, QObject* context, std::function<void(const PathRelocation&)> relocate);
    static void unregisterStore(int token);

    // Builds the relocation; when it is not empty hands it to every registered store in slot order
    // and posts ".pathsRelocated" with user info "relocation". Main thread.
    static void apply(const QList<PathMove>& moves);

    // The relocation carried by a ".pathsRelocated" notification's user info.
    static std::optional<PathRelocation> fromUserInfo(const QVariantMap& userInfo);

private:
    struct Entry {
        int order;
        QString to;
    };
    struct Match {
        int order;
        QString replacement;
        int prefixLength;
    };
    std::optional<Match> firstMove(const QString& path, int fromOrder) const;

    QHash<QString, QList<Entry>> m_byOrigin;
};

} // namespace qm

Q_DECLARE_METATYPE(qm::PathRelocation)
