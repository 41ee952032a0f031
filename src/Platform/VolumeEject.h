#pragma once

// Unmounts a volume and ejects its drive through UDisks2 on the system bus: the file system is
// unmounted, a loop device (a disk image) is detached, and a drive that allows it is powered off.
// Blocking (D-Bus calls with a timeout): call it off the main thread. Fails with the reason UDisks2
// gives, or with a plain sentence when there is no system bus or the volume is not a block device.

#include <QString>

namespace qm {

class VolumeEject {
public:
    struct Outcome {
        bool ok = false;
        QString error;   // why it failed, for the alert's detail line
    };

    // `mountPoint` is the volume's root as the mount table lists it.
    static Outcome eject(const QString& mountPoint);
};

} // namespace qm
