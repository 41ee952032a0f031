#pragma once

// The browser's running listing and count runs, shared by the source files of its parts. Main
// thread only (the workers they start post back through the browser's mailbox).
#include "Core/Browser/Browser.h"

#include <deque>
#include <optional>

namespace qm {

struct Browser::ListingRun {
    quint64 id = 0;
    QString location;
    CancelToken cancel;
    std::deque<std::optional<ListingEvent>> queue; // none marks the end of the stream
    bool received = false;     // a batch has been shown: later ones are appended to `items`
    bool waiting = false;      // the first rows' thumbnails are being prepared
    bool firstPrepared = false;
};

struct Browser::CountRun {
    quint64 id = 0;
    QString location;
    QStringList folders;
    QStringList packages;
    int next = 0;
};

} // namespace qm
