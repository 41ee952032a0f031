#pragma once

// The whole-file stage for one set of files whose size and samples met: the files are read side by
// side, chunk by chunk, and compared byte for byte as they go. Files that part from all the others
// stop being read at once (a near twin costs half a read and no hashing); files that keep equal
// bytes share one SHA-256 computation, fed from one of them, so a content is hashed once however many
// copies it has. The digest a copy gets is still the SHA-256 of its whole content (every copy of it
// gave the same bytes), and two copies get one digest only when all their bytes were equal.
//
// Any thread; blocks on the reads. Holds every file of the set open at once, so sets are kept small
// (maxFiles); the chunk of each file is the buffer split between them. Pages the reads bring into
// the page cache are dropped again (CachedPages); what the user had cached stays. A file that cannot
// be opened or read, or that changed while it was read, or that parted from every other file, gets
// no digest; a stop gives none to any.

#include "Core/Duplicates/DuplicateTypes.h"
#include "Platform/CancelToken.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace qm {

class JointDigest {
public:
    // At most this many files are read side by side (each one open descriptor and a slice of the
    // buffer); larger sets are hashed one file at a time.
    static constexpr int maxFiles = 16;
    // The smallest slice of the buffer one file reads into.
    static constexpr qint64 minChunk = 64 * 1024;

    struct Result {
        std::optional<QString> key;   // the SHA-256 of the content, shared with at least one other file
        FileIdentity seen;            // as opened (sharesData read only for a file with a key)
    };

    // `paths` (2 to maxFiles files of one recorded size); `buffer` is `capacity` bytes, 16 KiB
    // aligned. `read` hears of every read's bytes. One result per path, in order.
    static std::vector<Result> run(const std::vector<QString>& paths, unsigned char* buffer, qint64 capacity,
                                   const CancelToken& cancel, const std::function<void(qint64 bytes)>& read = {});
};

} // namespace qm
