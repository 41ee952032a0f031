#pragma once

#include <QObject>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <optional>

class QMimeData;

namespace qm {

// The drag of files this program started, from the moment a row, grid cell or shelf row hands its
// files over until the drop lands or the drag is abandoned. It keeps the drag badge and the row
// hover in step, announces the end ("Quillmoor.dragDidEnd") so highlighted drop targets clear, and
// remembers the dragged files so that a drop carrying only one of them widens to all of them.
// Main thread; the function expandable() returns may run on any thread. It reports no errors.
class DragSession : public QObject {
    Q_OBJECT
public:
    struct Grip {
        QSizeF size;      // the view the drag started from
        QPointF pointer;  // where the pointer grabbed it
        bool operator==(const Grip&) const = default;
    };

    // What the session calls in the views and the shelf; each may stay empty.
    struct Hooks {
        std::function<void(const QStringList& paths, const std::optional<QString>& grabbed)> showBadge;
        std::function<void()> hideBadge;
        std::function<void()> clearRowHover;
        std::function<bool()> shelfIsCatchingDrag;
        std::function<void()> shelfEndCatchingDrag;
        // Whether a mouse button is held now (default: the application's button state).
        std::function<bool()> buttonsPressed;
    };

    static constexpr int abandonWatchMs = 120;
    static constexpr int settleDelayMs = 1500;
    static QString didEnd() { return QStringLiteral("Quillmoor.dragDidEnd"); }

    explicit DragSession(Hooks hooks = {}, QObject* parent = nullptr);
    static DragSession& shared();
    // The shared session's hooks (the shell sets them once the views exist).
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    const Hooks& hooks() const { return m_hooks; }

    // Records a drag of `paths` and returns its generation.
    int begin(const QStringList& paths, const std::optional<Grip>& grip = std::nullopt,
              const std::optional<QString>& grabbed = std::nullopt);
    // Ends the recorded drag at once (drop handlers call it when they accept a drop).
    void end();
    // A snapshot of the drag: dropped paths -> the whole dragged list when exactly one dragged file
    // was dropped, else the dropped paths unchanged.
    std::function<QStringList(const QStringList&)> expandable() const;

    const QStringList& paths() const { return m_paths; }
    int generation() const { return m_generation; }
    const std::optional<Grip>& grip() const { return m_grip; }
    bool isWatching() const { return m_abandonWatch.isActive(); }

    // The comparison key of a path: clean, links resolved, "/private" dropped, composed (NFC).
    static QString key(const QString& path);

    // What a drag of files carries, so that other file managers understand it: file URLs
    // (text/uri-list) and x-special/gnome-copied-files. The map form is for QML's Drag.mimeData.
    static QMimeData* mimeData(const QStringList& paths);
    static QVariantMap mimeMap(const QStringList& paths);

private:
    void tick();
    void settle();
    bool catching() const { return m_hooks.shelfIsCatchingDrag && m_hooks.shelfIsCatchingDrag(); }
    void announceEnd();

    Hooks m_hooks;
    QStringList m_paths;
    QSet<QString> m_keys;
    int m_generation = 0;
    std::optional<Grip> m_grip;
    QTimer m_abandonWatch;
};

} // namespace qm
