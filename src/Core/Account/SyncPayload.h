#pragma once

// The payload of the user's one row of synced settings: a flat JSON object with one entry
// {"v": value, "t": seconds since 1970} per sync name, plus whatever keys another version of the
// program wrote there. Entries this version can read (known name or not) land in `entries`; every
// other key is kept in `opaque` as its JSON text, byte for byte, so that writing the payload back
// never changes another version's data (a number above 2^53 would not survive a trip through a
// double). Decoding never fails: text that is not a JSON object reads as an empty payload, and a
// key that holds no well-formed entry becomes opaque. Plain values and pure functions: any thread.

#include "Core/Settings/SyncValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>

namespace qm {

struct SyncEntry {
    SyncValue value;
    // Seconds since 1970-01-01 UTC of the last change on the device that made it; 0: never changed.
    double changedAt = 0;

    friend bool operator==(const SyncEntry&, const SyncEntry&) = default;
};

// Entries by sync name.
using SyncEntries = QMap<QString, SyncEntry>;

struct SyncPayload {
    SyncEntries entries;
    // Payload keys that hold no well-formed entry, with their JSON text as received.
    QMap<QString, QByteArray> opaque;

    // `json` is the text of the row's "payload" value.
    static SyncPayload decode(QByteArrayView json);
    // The JSON object text to write as "payload": the opaque keys that have no entry of the same
    // name, verbatim, then every entry.
    QByteArray encode() const;

    friend bool operator==(const SyncPayload&, const SyncPayload&) = default;
};

} // namespace qm
