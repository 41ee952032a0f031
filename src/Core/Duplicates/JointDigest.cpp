#include "Core/Duplicates/JointDigest.h"

#include "Core/Duplicates/ContentMatcher.h"
#include "Core/Duplicates/Sha256.h"
#include "Platform/CachedPages.h"
#include "Platform/OwnedFd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// Fills `length` bytes unless the file ends first: the bytes read (fewer only at the end), or -1. A
// direct read the file system refuses (a short read left the offset unaligned) is made again
// through the page cache, and so are the file's later reads: `direct` turns false.
ssize_t readFull(int fd, unsigned char* buffer, size_t length, bool& direct)
{
    size_t got = 0;
    while (got < length) {
        const ssize_t n = readRetrying(fd, buffer + got, length - got);
        if (n < 0 && errno == EINVAL && direct) {
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_DIRECT) != 0)
                return -1;
            direct = false;
            continue;
        }
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += size_t(n);
    }
    return ssize_t(got);
}

struct File {
    int fd = -1;
    FileIdentity opened;
    std::optional<CachedPages> pages;
    unsigned char* chunk = nullptr;
    off_t offset = 0;
    ssize_t last = 0;   // the bytes of the last read; -1 when it failed
    bool direct = false;     // read past the page cache
    bool cachedRead = false; // some read went through the page cache
};

// Files whose bytes have all been equal so far, and the digest of those bytes.
struct Party {
    std::unique_ptr<Sha256> sha;
    std::vector<std::size_t> files;
};

} // namespace

std::vector<JointDigest::Result> JointDigest::run(const std::vector<QString>& paths, unsigned char* buffer,
                                                  qint64 capacity, const CancelToken& cancel,
                                                  const std::function<void(qint64)>& read)
{
    std::vector<Result> results(paths.size());
    qint64 chunk = paths.empty() ? 0 : capacity / qint64(paths.size()) / minChunk * minChunk;
    if (paths.size() < 2 || chunk < minChunk)
        return results;
    std::vector<File> files(paths.size());
    Party all{std::make_unique<Sha256>(), {}};
    for (std::size_t i = 0; i < paths.size(); ++i) {
        File& f = files[i];
        f.fd = ContentMatcher::openForHashing(paths[i], &f.opened);
        if (f.fd < 0)
            continue;
        f.pages.emplace(f.fd, off_t(f.opened.size));
        f.pages->note(0, off_t(f.opened.size));
        // A file none of whose pages are cached is read straight into the buffer, past the page
        // cache: nothing to copy, nothing to drop after. Where the file system cannot, or some of
        // its pages are the user's, through the cache, reading ahead.
        const int flags = f.pages->noneResident() ? ::fcntl(f.fd, F_GETFL) : -1;
        f.direct = flags >= 0 && ::fcntl(f.fd, F_SETFL, flags | O_DIRECT) == 0;
        if (!f.direct)
            ::posix_fadvise(f.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        results[i].seen = f.opened;
        all.files.push_back(i);
    }
    // Files smaller than their share of the buffer take no more of it than they fill (one read
    // sees the end).
    qint64 largest = 0;
    for (const std::size_t i : all.files)
        largest = std::max(largest, files[i].opened.size);
    chunk = std::min(chunk, (largest / minChunk + 1) * minChunk);
    for (const std::size_t i : all.files)
        files[i].chunk = buffer + qint64(i) * chunk;
    // Ends the reading of file i; it keeps `key` only if it was read whole and did not change.
    const auto finish = [&](std::size_t i, const std::optional<QString>& key) {
        File& f = files[i];
        if (f.cachedRead)
            f.pages->drop(f.offset, off_t(f.opened.size) - f.offset);   // read ahead past a stop
        struct stat after {};
        if (key && f.last == 0 && f.offset == f.opened.size && ::fstat(f.fd, &after) == 0
            && FileIdentity::from(after).unchangedAs(f.opened)) {
            results[i].key = key;
            results[i].seen.sharesData = ContentMatcher::sharesData(f.fd);
        }
        ::close(f.fd);
        f.fd = -1;
    };

    std::vector<Party> parties;
    if (all.files.size() >= 2)
        parties.push_back(std::move(all));
    else
        for (const std::size_t i : all.files)
            finish(i, std::nullopt);
    while (!parties.empty()) {
        bool stopped = isCancelled(cancel);
        for (const Party& party : parties) {
            for (const std::size_t i : party.files) {
                stopped = stopped || isCancelled(cancel);
                if (stopped)
                    break;
                File& f = files[i];
                f.last = readFull(f.fd, f.chunk, size_t(chunk), f.direct);
                if (f.last <= 0)
                    continue;
                if (!f.direct) {
                    f.cachedRead = true;
                    f.pages->drop(f.offset, off_t(f.last));
                }
                f.offset += f.last;
                if (read)
                    read(qint64(f.last));
            }
        }
        if (stopped) {
            for (const Party& party : parties)
                for (const std::size_t i : party.files)
                    finish(i, std::nullopt);
            break;
        }
        // Each party parts into the files whose chunks are equal.
        std::vector<Party> next;
        for (Party& party : parties) {
            std::vector<std::vector<std::size_t>> equal;
            for (const std::size_t i : party.files) {
                const File& f = files[i];
                if (f.last < 0) {
                    finish(i, std::nullopt);
                    continue;
                }
                auto same = std::find_if(equal.begin(), equal.end(), [&](const std::vector<std::size_t>& e) {
                    const File& first = files[e.front()];
                    return first.last == f.last && std::memcmp(first.chunk, f.chunk, size_t(f.last)) == 0;
                });
                if (same == equal.end())
                    equal.push_back({i});
                else
                    same->push_back(i);
            }
            for (std::size_t e = 0; e < equal.size(); ++e) {
                const std::vector<std::size_t>& members = equal[e];
                if (members.size() < 2) {
                    finish(members.front(), std::nullopt);
                    continue;
                }
                // The first set of equal files goes on with the party's digest, the others with a
                // copy of it as it was before this chunk.
                std::unique_ptr<Sha256> sha;
                if (e + 1 < equal.size()) {
                    sha = std::make_unique<Sha256>();
                    sha->continueFrom(*party.sha);
                }
                const File& first = files[members.front()];
                if (first.last == 0) {
                    const std::optional<QString> key = (sha ? sha : party.sha)->text();
                    for (const std::size_t i : members)
                        finish(i, key);
                    continue;
                }
                Party going{sha ? std::move(sha) : std::move(party.sha), members};
                going.sha->add(first.chunk, size_t(first.last));
                next.push_back(std::move(going));
            }
        }
        parties = std::move(next);
    }
    return results;
}

} // namespace qm
