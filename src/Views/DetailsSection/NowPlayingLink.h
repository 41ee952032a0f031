#pragma once

// The item the player holds, as the Details section reads it when nothing is selected. The
// application's wiring fills it from the player's now-playing state (set on every change, none when
// the player holds nothing); the section only reads it. Main thread; nothing here fails.

#include "Models/FileItem.h"

#include <QObject>

#include <optional>

namespace qm {

class NowPlayingLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static NowPlayingLink& shared();

    const std::optional<FileItem>& current() const { return m_current; }
    void setCurrent(const std::optional<FileItem>& item);

Q_SIGNALS:
    void currentChanged();

private:
    std::optional<FileItem> m_current;
};

} // namespace qm
