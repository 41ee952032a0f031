#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QMimeData;

namespace qm {

// Hands the files of one drop to its receiver. It keeps only local file URLs (web links and
// remote URLs never reach the browser, the shelf or a collection), widens a drop that carries one
// of the files this program is dragging to the whole dragged set, and, while it delivers, tells
// the receiver whether the copy modifier (Ctrl) was held when the drop happened. Main thread.
class DropCollector {
public:
    // The copy-modifier state of the drop being delivered; none outside a delivery.
    static std::optional<bool> deliveringCopyModifier();

    // Calls `receiver` with the drop's local files when there is at least one; returns how many.
    // `expand` is the drag session's expansion taken before the session was ended (may be empty).
    static int deliver(const QList<QUrl>& urls, bool copyModifier,
                       const std::function<QStringList(const QStringList&)>& expand,
                       const std::function<void(const QStringList& paths)>& receiver);
    static int deliver(const QMimeData* data, bool copyModifier,
                       const std::function<QStringList(const QStringList&)>& expand,
                       const std::function<void(const QStringList& paths)>& receiver);
};

} // namespace qm
