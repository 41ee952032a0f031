#pragma once

#include "Platform/ChangeWatch.h"

#include <QString>

namespace qm {

// Tells the main thread when volumes were mounted or unmounted. The kernel marks the mount table
// (/proc/self/mountinfo) as changed through an exceptional-condition poll event; a slow re-read
// backs it up, and check() reads at once. Bursts of changes are reported once.
class MountWatch : public ChangeWatch {
    Q_OBJECT
public:
    explicit MountWatch(QObject* parent = nullptr, QString table = QStringLiteral("/proc/self/mountinfo"));
};

} // namespace qm
