#include "Core/Archive/ZipExtractor.h"

#include "Core/Archive/Deflate.h"
#include "Core/Archive/DestinationTree.h"
#include "Core/Archive/SafePath.h"
#include "Core/Archive/UnfinishedExtractions.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Platform/TransferLeftovers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace qm {

namespace {

QString zipExtractorText(const char* text)
{
    return QCoreApplication::translate("Archive", text);
}

QString outsideSentence(const QString& name)
{
    return zipExtractorText("\u201c%1\u201d was left out: it points outside the destination folder.").arg(name);
}
QString unreadableLinkSentence(const QString& name)
{
    return zipExtractorText("\u201c%1\u201d was left out: it is a symbolic link Quillmoor couldn\u2019t read.").arg(name);
}
QString outsideLinkSentence(const QString& name)
{
    return zipExtractorText("\u201c%1\u201d was left out: it is a symbolic link pointing outside the destination folder.").arg(name);
}
QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

constexpr std::int64_t chunkSize = 262144;
// The archive is read through one window this large: a run of small entries costs one read per window,
// not two per entry (local header, then data).
constexpr std::int64_t windowSize = 1 << 20;
constexpr std::int64_t linkTargetLimit = 4096;
constexpr std::int64_t linkCompressedLimit = 8192;

// The origin attributes of the archive, carried onto every folder, file and link created.
using Quarantine = QList<QPair<QByteArray, QByteArray>>;

Quarantine readQuarantine(const QString& archive)
{
    Quarantine out;
    const QByteArray path = QFile::encodeName(archive);
    for (const char* name : ZipExtractor::originAttributes) {
        char buffer[4096];
        const ssize_t n = ::lgetxattr(path.constData(), name, buffer, sizeof buffer);
        if (n > 0)
            out.append({QByteArray(name), QByteArray(buffer, int(n))});
    }
    return out;
}

void applyQuarantine(const Quarantine& quarantine, int fd)
{
    for (const auto& [name, value] : quarantine)
        ::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0); // errors ignored
}

void applyQuarantine(const Quarantine& quarantine, const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    for (const auto& [name, value] : quarantine)
        ::lsetxattr(p.constData(), name.constData(), value.constData(), size_t(value.size()), 0); // errors ignored
}

mode_t processUmask()
{
    // Read without changing it: umask() would race with other threads creating files.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
    }
    return 022;
}

bool allZero(const char* data, std::size_t size)
{
    static const char zeros[4096] = {};
    for (std::size_t at = 0; at < size; at += sizeof zeros)
        if (std::memcmp(data + at, zeros, std::min(size - at, sizeof zeros)) != 0)
            return false;
    return size > 0;
}

bool existsFollowing(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// The folder part of a path, as QFileInfo::path() gives it, without building a QFileInfo.
QString zipExtractorParent(const QString& path)
{
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    return cut <= 0 ? QStringLiteral("/") : path.left(cut);
}

// The last part of a path.
QString zipExtractorLeaf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isLink(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool itemThere(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Gives `from` (a folder or a link) the name `to`, never replacing what is there (EEXIST then);
// errno on failure.
int renameNoReplace(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to)
{
    if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // No RENAME_NOREPLACE on this file system: look, then rename (a folder cannot be hard-linked).
    struct stat st;
    if (::fstatat(toFolder, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(fromFolder, from.constData(), toFolder, to.constData()) == 0 ? 0 : errno;
}

void removeItem(const QString& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()), ignored);
}

// One extraction run: the state the steps share.
class Run {
public:
    Run(const ExtractionRequest& request, const ZipSummary& summary, const CancelToken& cancel,
        const ZipExtractor::Progress& progress, const ZipExtractor::Environment& env)
        : m_request(request), m_summary(summary), m_cancel(cancel), m_progress(progress), m_env(env)
    {
    }

    ExtractionResult run();

private:
    struct Cancelled {};

    // A link written under a hidden name, waiting for the final check.
    struct PendingLink {
        QStringList folderParts;
        QByteArray hidden;
        QString path;    // its name to be
        QString key;     // the same with the folder's links resolved (how the check meets it)
        QString name;    // the entry's
    };

    void report(const QString& name, bool always = false);
    void recordTopLevel(const QString& path);
    std::optional<QString> firstMissing(const QStringList& parts) const;
    std::optional<QString> pendingOrDiskLink(const QString& path) const;
    void unlinkPending(const PendingLink& link);
    void placeLinks();
    void discardLinks();
    void settleRoot(bool keep);
    ExtractionResult cancelled();
    void makeRoot();
    void prepare();
    void extractEntry(const ZipEntry& entry);
    void extractFile(const ZipEntry& entry, const QStringList& parts);
    std::int64_t writeData(const ZipEntry& entry, std::int64_t start, int out);
    std::int64_t archiveBytes(std::int64_t offset, std::int64_t want, const char** data);
    std::optional<std::int64_t> secondsOf(const ZipEntry& entry);
    void publishFile(int folder, DestinationTree::NewFile& file, const QStringList& parts, QString* target);
    std::optional<QString> writeSymlink(const ZipEntry& entry, const QStringList& parts);

    const ExtractionRequest& m_request;
    const ZipSummary& m_summary;
    CancelToken m_cancel;
    const ZipExtractor::Progress& m_progress;
    const ZipExtractor::Environment& m_env;

    ExtractionResult m_result;
    bool m_removeRootOnFailure = false;
    // The run made the root: it writes into a copy's hidden temporary folder beside it (m_root),
    // locked by m_rootLock, and renames it to m_finalRoot when it keeps it.
    bool m_rootCreated = false;
    MovableFd m_rootLock;
    bool m_createdInside = false; // anything created below the root
    QList<PendingLink> m_pendingLinks;
    QHash<QString, QString> m_pendingTargets; // PendingLink::key -> its target
    std::unique_ptr<UnfinishedExtractions::Mark> m_unfinished;
    QSet<QString> m_topLevelSeen;
    ClaimedRanges m_claims;
    int m_failures = 0;
    std::chrono::steady_clock::time_point m_lastReport = std::chrono::steady_clock::time_point::min();
    Quarantine m_quarantine;
    mode_t m_umask = 022;
    MovableFd m_archive;
    std::int64_t m_archiveSize = 0;
    std::optional<DestinationTree> m_tree;
    QString m_root;       // where the run writes
    QString m_finalRoot;  // the destination asked for
    QString m_resolvedRoot;
    // The folder of the last file written: archives list a folder's files together.
    QStringList m_lastParentParts;
    std::optional<MovableFd> m_lastParent;
    // The window of the archive last read (see windowSize), and the inflater entries share.
    std::unique_ptr<char[]> m_window;
    std::int64_t m_windowStart = 0;
    std::int64_t m_windowLength = 0;
    std::optional<Inflater> m_inflater;
    // DOS date and time -> seconds since the epoch: each conversion asks the time zone (three
    // stats of its files), and an archive's entries share few distinct times.
    QHash<std::uint32_t, std::optional<std::int64_t>> m_epochSeconds;
};

void Run::report(const QString& name, bool always)
{
    const auto now = std::chrono::steady_clock::now();
    if (!always && m_lastReport != std::chrono::steady_clock::time_point::min()
        && now - m_lastReport < m_env.progressInterval)
        return;
    m_lastReport = now;
    if (m_progress)
        m_progress(ExtractionProgress{m_result.filesWritten, m_result.bytesWritten, name});
}

void Run::recordTopLevel(const QString& path)
{
    m_createdInside = true;
    if (m_rootCreated)
        return; // the root itself is the one item this run created
    QString ancestor = zipExtractorParent(path);
    while (ancestor.size() > m_root.size()) {
        if (m_topLevelSeen.contains(ancestor))
            return;
        ancestor = zipExtractorParent(ancestor);
    }
    if (!m_topLevelSeen.contains(path)) {
        m_topLevelSeen.insert(path);
        m_result.createdTopLevel.append(path);
    }
}

std::optional<QString> Run::firstMissing(const QStringList& parts) const
{
    for (qsizetype i = 1; i <= parts.size(); ++i) {
        const QString prefix = m_tree->pathOf(parts.mid(0, i));
        if (!existsFollowing(prefix))
            return prefix;
    }
    return std::nullopt;
}

std::optional<QString> Run::pendingOrDiskLink(const QString& path) const
{
    const auto pending = m_pendingTargets.constFind(path);
    if (pending != m_pendingTargets.constEnd())
        return *pending;
    return SafePath::readLink(path);
}

void Run::unlinkPending(const PendingLink& link)
{
    m_pendingTargets.remove(link.key);
    try {
        const MovableFd folder = m_tree->openFolder(link.folderParts, false);
        ::unlinkat(folder.fd, link.hidden.constData(), 0);
    } catch (const SystemError&) {
        // its folder is gone: so is the link
    }
}

// The final check: every waiting link judged as though all had their names (one may lead out
// through another), again after each one dropped, until none leads out; then each gets its name.
// Until then a kill leaves only hidden names, which the sweep of copies' leftovers takes.
void Run::placeLinks()
{
    const auto reader = [this](const QString& path) { return pendingOrDiskLink(path); };
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (qsizetype i = 0; i < m_pendingLinks.size(); ++i) {
            const PendingLink& link = m_pendingLinks[i];
            if (SafePath::linkResolvesInside(link.key, m_root, reader))
                continue;
            m_result.skipped.append(outsideLinkSentence(link.name));
            unlinkPending(link);
            m_pendingLinks.removeAt(i--);
            dropped = true;
        }
    }
    for (const PendingLink& link : std::as_const(m_pendingLinks)) {
        report(link.name);
        m_pendingTargets.remove(link.key);
        int error = ENOENT;
        try {
            const MovableFd folder = m_tree->openFolder(link.folderParts, false);
            error = renameNoReplace(folder.fd, link.hidden, folder.fd, QFile::encodeName(zipExtractorLeaf(link.path)));
            if (error != 0)
                ::unlinkat(folder.fd, link.hidden.constData(), 0); // something came under its name: that stays
        } catch (const SystemError&) {
        }
        if (error != 0)
            continue;
        applyQuarantine(m_quarantine, link.path);
        recordTopLevel(link.path);
    }
    m_pendingLinks.clear();
}

void Run::discardLinks()
{
    for (const PendingLink& link : std::as_const(m_pendingLinks))
        unlinkPending(link);
    m_pendingLinks.clear();
}

// A root the run made is kept under the destination's name (the next free form should something
// have come there meanwhile), or removed whole; a root that was there stays as it is.
void Run::settleRoot(bool keep)
{
    if (!m_rootCreated || m_root == m_finalRoot)
        return;
    const QString hidden = m_root;
    m_root = m_finalRoot;
    if (!keep) {
        removeItem(hidden);
        return;
    }
    QString target = m_finalRoot;
    int error = EEXIST;
    for (int attempt = 0; attempt < 8 && error == EEXIST; ++attempt) {
        error = renameNoReplace(AT_FDCWD, QFile::encodeName(hidden), AT_FDCWD, QFile::encodeName(target));
        if (error == ENOTEMPTY)
            error = EEXIST;
        if (error == 0) {
            for (QString& item : m_result.createdTopLevel)
                if (item == m_finalRoot)
                    item = target;
            m_root = target;
            return;
        }
        if (error == EEXIST)
            target = FileOperationQueue::uniqueURL(target);
    }
    // It cannot take any name: what it holds goes, and the run says why.
    removeItem(hidden);
    m_result.createdTopLevel.removeAll(m_finalRoot);
    if (!m_result.aborted)
        m_result.aborted = ZipExtractor::permissionOrUnknown(error, m_finalRoot);
}

ExtractionResult Run::cancelled()
{
    discardLinks();
    settleRoot(!m_removeRootOnFailure);
    if (m_removeRootOnFailure)
        m_result.createdTopLevel.clear();
    m_result.cancelled = true;
    return m_result;
}

void Run::prepare()
{
    if (m_summary.isEncrypted)
        throw ArchiveError::password();
    // Judged as any entry name: a destination ending in "." or ".." is some other folder.
    const QString last = m_request.destinationRoot.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    if (last == QLatin1String(".") || last == QLatin1String(".."))
        throw ArchiveError::unknownError(QStringLiteral("the destination folder has no name of its own"));
    if (auto shortfall = ZipExtractor::roomShortfall(m_summary.uncompressedSize, m_request.destinationRoot, m_env))
        throw *shortfall;
    m_quarantine = readQuarantine(m_request.archive);
    m_umask = processUmask();
    m_finalRoot = SafePath::standardised(m_request.destinationRoot);
    m_root = m_finalRoot;
    m_archive = MovableFd(::open(QFile::encodeName(m_request.archive).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!m_archive)
        throw ZipExtractor::permissionOrUnknown(errno, m_request.archive);
    const off_t end = ::lseek(m_archive.fd, 0, SEEK_END);
    m_archiveSize = end < 0 ? 0 : end;

    makeRoot();
    m_removeRootOnFailure = m_request.createdDestination && m_rootCreated;
    m_resolvedRoot = SafePath::resolved(m_root);
    try {
        m_tree.emplace(m_root, DestinationTree::Options{m_env.unnamedFiles, !m_rootCreated});
    } catch (const SystemError& error) {
        settleRoot(false);
        throw ZipExtractor::permissionOrUnknown(error.code, m_request.destinationRoot);
    }
    if (!m_rootCreated && !m_env.unfinishedRecords.isEmpty())
        m_unfinished = UnfinishedExtractions::begin(m_env.unfinishedRecords, m_finalRoot, m_request.archive);
}

// The root's missing ancestors, shallowest first, then the root itself when missing: that one as a
// copy's hidden temporary folder in its container (recorded and locked, so a killed run's is swept),
// given its name when the run ends.
void Run::makeRoot()
{
    QStringList missing;
    QString probe = m_finalRoot;
    while (!existsFollowing(probe) && probe != QLatin1String("/")) {
        missing.prepend(probe);
        probe = QFileInfo(probe).path();
    }
    if (missing.isEmpty())
        return;
    missing.removeLast();
    for (const QString& folder : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0755) != 0 && errno != EEXIST)
            throw ZipExtractor::permissionOrUnknown(errno, m_request.destinationRoot);
        applyQuarantine(m_quarantine, folder);
    }
    const QString container = zipExtractorParent(m_finalRoot);
    TransferLeftovers::recordFolder(container);
    const QString hidden = container + QLatin1Char('/') + QFile::decodeName(TransferLeftovers::temporaryName());
    const QByteArray native = QFile::encodeName(hidden);
    if (::mkdir(native.constData(), 0755) != 0)
        throw ZipExtractor::permissionOrUnknown(errno, m_request.destinationRoot);
    m_rootLock = MovableFd(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (m_rootLock)
        TransferLeftovers::lockForWriting(m_rootLock.fd);
    applyQuarantine(m_quarantine, hidden);
    m_root = hidden;
    m_rootCreated = true;
    // A root this run made is what it created: undo (or a failed Replace) takes the whole folder away.
    m_result.createdTopLevel.append(m_finalRoot);
}

ExtractionResult Run::run()
{
    prepare();
    // Folders first, then files and the other kinds, links last: no file is written before the
    // folders the archive declares, and none through a link the archive holds.
    QList<const ZipEntry*> order;
    order.reserve(m_summary.entries.size());
    for (int kind = 0; kind < 3; ++kind)
        for (const ZipEntry& e : m_summary.entries)
            if ((kind == 0 && e.isDirectory()) || (kind == 2 && !e.isDirectory() && e.isSymlink())
                || (kind == 1 && !e.isDirectory() && !e.isSymlink()))
                order.append(&e);
    try {
        for (const ZipEntry* entry : std::as_const(order)) {
            if (isCancelled(m_cancel))
                return cancelled();
            extractEntry(*entry);
            if (m_result.aborted) {
                discardLinks();
                settleRoot(true);
                report(QString(), true);
                return m_result;
            }
        }
    } catch (const Cancelled&) {
        return cancelled();
    } catch (const ArchiveError& error) {
        // A permission or space failure with nothing created yet.
        discardLinks();
        settleRoot(false);
        throw error;
    }
    placeLinks();
    if (m_result.filesWritten > 0 || m_failures == 0) {
        settleRoot(!(m_removeRootOnFailure && !m_createdInside));
        report(QString(), true);
        return m_result;
    }
    settleRoot(!m_removeRootOnFailure && m_createdInside);
    throw ArchiveError::corrupted(m_result.skipped.isEmpty() ? QStringLiteral("no entries could be read")
                                                             : m_result.skipped.first());
}

void Run::extractEntry(const ZipEntry& entry)
{
    const QString& name = entry.rawName;
    const QStringList raw = SafePath::components(name);
    if (!raw.isEmpty() && raw.first() == QLatin1String("__MACOSX"))
        return;
    if (!name.isEmpty() && !name.contains(QChar(0)) && !name.startsWith(QLatin1Char('/')) && raw.isEmpty())
        return; // "./": the destination itself
    if (!SafePath::staysInside(name, raw)) {
        m_result.skipped.append(outsideSentence(name));
        return;
    }
    QStringList parts = raw;
    if (const auto renamed = m_request.renames.constFind(parts.first()); renamed != m_request.renames.constEnd())
        parts.first() = *renamed;
    if (!entry.isDirectory() && !entry.isSymlink()) {
        const int type = entry.posixMode ? (*entry.posixMode & 0xF000) : 0;
        if (type != 0 && type != 0x8000) {
            m_result.skipped.append(zipExtractorText("\u201c%1\u201d was left out: it isn\u2019t a file or a folder.").arg(name));
            return;
        }
        if (entry.method != 0 && entry.method != 8) {
            m_result.skipped.append(zipExtractorText("\u201c%1\u201d was left out: it uses %2 compression.").arg(name, ZipMethod::name(entry.method)));
            return;
        }
        // Files need no path checks here: their folder is opened by the walk, which refuses a link
        // leading out, and an item already under the name is looked at only when publishing meets it.
        extractFile(entry, parts);
        return;
    }
    const QString target = m_tree->pathOf(parts);
    if (!SafePath::containsResolved(m_resolvedRoot, target)) {
        m_result.skipped.append(outsideSentence(name));
        return;
    }
    const std::optional<QString> missing = firstMissing(parts);

    if (entry.isDirectory()) {
        QStringList created;
        try {
            MovableFd folder = m_tree->openFolder(parts, true, &created);
            (void)folder;
        } catch (const SystemError& error) {
            m_result.skipped.append(error.code == ELOOP ? outsideSentence(name) : name + QStringLiteral(": ") + systemText(error.code));
            return;
        }
        for (const QString& path : std::as_const(created))
            applyQuarantine(m_quarantine, path);
        if (missing)
            recordTopLevel(*missing);
        return;
    }
    report(name);
    if (std::optional<QString> sentence = writeSymlink(entry, parts))
        m_result.skipped.append(*sentence);
}

void Run::extractFile(const ZipEntry& entry, const QStringList& parts)
{
    const QString& name = entry.rawName;
    const QStringList parentParts = parts.mid(0, parts.size() - 1);
    QStringList created;
    try {
        if (!m_lastParent || m_lastParentParts != parentParts) {
            m_lastParent.reset();
            m_lastParent.emplace(m_tree->openFolder(parentParts, true, &created));
            m_lastParentParts = parentParts;
        }
    } catch (const SystemError& error) {
        for (const QString& path : std::as_const(created))
            applyQuarantine(m_quarantine, path);
        if (error.code == ELOOP)
            m_result.skipped.append(outsideSentence(name));
        else
            m_result.skipped.append(name + QStringLiteral(": ") + systemText(error.code));
        return;
    }
    for (const QString& path : std::as_const(created))
        applyQuarantine(m_quarantine, path);
    const int folder = m_lastParent->fd;
    report(name);

    // The permissions go on at creation when the umask leaves them whole: one call less per file.
    const mode_t mode = entry.posixMode ? ZipExtractor::fileMode(*entry.posixMode) : 0644;
    const bool modeNeedsSetting = (mode & m_umask) != 0 && entry.posixMode;
    QString target;
    DestinationTree::NewFile file;
    try {
        const char* header = nullptr;
        if (archiveBytes(entry.headerOffset, ZipArchive::localHeaderSize, &header) < ZipArchive::localHeaderSize)
            throw ArchiveError::corrupted(QStringLiteral("local header missing for ") + name);
        const std::int64_t start = ZipArchive::dataOffset(entry, header, m_archiveSize);
        if (!m_claims.claim(entry.headerOffset, start + entry.compressedSize))
            throw ArchiveError::corrupted(zipExtractorText("the data of \u201c%1\u201d overlaps another entry").arg(name));
        try {
            file = m_tree->createFile(folder, parentParts, mode);
        } catch (const SystemError& error) {
            if (error.code == EPERM || error.code == EACCES || error.code == EROFS)
                throw ArchiveError::permission(m_finalRoot + m_tree->pathOf(parts).mid(m_root.size()));
            if (error.code == ENOSPC || error.code == EDQUOT)
                throw ArchiveError::noRoom(entry.uncompressedSize, 0);
            throw;
        }
        writeData(entry, start, file.fd.fd);
        // Date, permissions and origin go on before the file gets its name.
        if (const std::optional<std::int64_t> seconds = secondsOf(entry)) {
            const timespec times[2] = {{0, UTIME_OMIT}, {time_t(*seconds), 0}};
            ::futimens(file.fd.fd, times);
        }
        if (modeNeedsSetting)
            ::fchmod(file.fd.fd, mode);
        applyQuarantine(m_quarantine, file.fd.fd);
        publishFile(folder, file, parts, &target);
    } catch (const SystemError& error) {
        m_tree->discard(folder, file);
        m_result.skipped.append(error.code == ELOOP ? outsideSentence(name) : ZipExtractor::notWrittenReason(name, error.code));
        return;
    } catch (const ArchiveError& error) {
        m_tree->discard(folder, file);
        if (error.kind == ArchiveError::Kind::permissionDenied || error.kind == ArchiveError::Kind::insufficientDiskSpace) {
            if (!m_createdInside)
                throw;
            m_result.aborted = error;
            return;
        }
        ++m_failures;
        m_result.skipped.append(name + QStringLiteral(": ") + ZipExtractor::errorText(error));
        return;
    } catch (const Cancelled&) {
        m_tree->discard(folder, file);
        throw;
    }
    ++m_result.filesWritten;
    // The shallowest item this file brought: the first folder made for it, else the file itself.
    recordTopLevel(created.isEmpty() ? target : created.first());
}

// Gives the finished file the entry's name, or, when something is already there, the next free
// "name 2" form; an item in the way that is a link leading out refuses the entry (ELOOP).
void Run::publishFile(int folder, DestinationTree::NewFile& file, const QStringList& parts, QString* target)
{
    *target = m_tree->pathOf(parts);
    for (int attempt = 0;; ++attempt) {
        try {
            m_tree->publish(folder, file, zipExtractorLeaf(*target));
            return;
        } catch (const SystemError& error) {
            if (error.code != EEXIST || attempt == 8)
                throw;
            if (attempt == 0 && isLink(*target) && !SafePath::containsResolved(m_resolvedRoot, *target))
                throw SystemError{ELOOP};
            const QString next = FileOperationQueue::uniqueURL(*target);
            if (next == *target)
                throw;
            *target = next;
        }
    }
}

std::optional<std::int64_t> Run::secondsOf(const ZipEntry& entry)
{
    if (entry.unixModified)
        return entry.unixModified; // a UTC stamp from the extra field: no zone to ask
    if (entry.dosDate == 0)
        return std::nullopt;
    // A local stamp asks the time zone; an archive's entries share few distinct ones.
    const std::uint32_t key = std::uint32_t(entry.dosDate) << 16 | entry.dosTime;
    auto found = m_epochSeconds.constFind(key);
    if (found == m_epochSeconds.constEnd()) {
        const std::optional<QDateTime> local = ZipArchive::dosDate(entry.dosDate, entry.dosTime);
        found = m_epochSeconds.insert(key, local ? std::optional<std::int64_t>(local->toSecsSinceEpoch()) : std::nullopt);
    }
    return *found;
}

std::int64_t Run::archiveBytes(std::int64_t offset, std::int64_t want, const char** data)
{
    want = std::min(want, windowSize);
    if (offset < m_windowStart || offset + want > m_windowStart + m_windowLength) {
        if (!m_window)
            m_window.reset(new char[std::size_t(windowSize)]);
        m_windowStart = offset;
        m_windowLength = 0;
        while (m_windowLength < windowSize) {
            const ssize_t n = ::pread(m_archive.fd, m_window.get() + m_windowLength, size_t(windowSize - m_windowLength),
                                      off_t(offset + m_windowLength));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw ArchiveError::unknownError(systemText(errno));
            }
            if (n == 0)
                break;
            m_windowLength += n;
        }
    }
    *data = m_window.get() + (offset - m_windowStart);
    return std::max<std::int64_t>(0, std::min(want, m_windowStart + m_windowLength - offset));
}

std::int64_t Run::writeData(const ZipEntry& entry, std::int64_t start, int out)
{
    Crc32 crc;
    std::int64_t written = 0;
    bool endsInHole = false;
    const auto sink = [&](const char* data, std::size_t size) {
        if (written + std::int64_t(size) > entry.uncompressedSize)
            throw ArchiveError::corrupted(QStringLiteral("entry expands past its stated size"));
        crc.update(data, size);
        std::size_t done = 0;
        // A piece of zeros becomes a hole, as a sparse copy makes it: no disk space, no write.
        endsInHole = allZero(data, size) && ::lseek(out, off_t(size), SEEK_CUR) >= 0;
        if (endsInHole)
            done = size;
        while (done < size) {
            const ssize_t n = ::write(out, data + done, size - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                const int error = errno;
                ArchiveError mapped = ZipExtractor::permissionOrUnknown(error, m_finalRoot);
                if (mapped.kind == ArchiveError::Kind::insufficientDiskSpace)
                    mapped = ArchiveError::noRoom(entry.uncompressedSize, 0);
                throw mapped;
            }
            done += std::size_t(n);
        }
        written += std::int64_t(size);
        m_result.bytesWritten += std::int64_t(size);
        if (m_result.bytesWritten > m_summary.uncompressedSize)
            throw ArchiveError::corrupted(QStringLiteral("more data than the archive declared"));
        report(entry.rawName);
    };
    Inflater* inflater = nullptr;
    if (entry.method == 8 && entry.compressedSize > 0) {
        if (m_inflater)
            m_inflater->reset();
        else
            m_inflater.emplace(Inflater::fileOutput);
        inflater = &*m_inflater;
    }
    std::int64_t read = 0;
    while (read < entry.compressedSize) {
        if (isCancelled(m_cancel))
            throw Cancelled{};
        const char* data = nullptr;
        const std::int64_t n = archiveBytes(start + read, std::min(chunkSize, entry.compressedSize - read), &data);
        if (n == 0)
            throw ArchiveError::corrupted(QStringLiteral("entry ends before its stated size"));
        read += n;
        if (inflater)
            inflater->feed(data, std::size_t(n), read >= entry.compressedSize, sink);
        else
            sink(data, std::size_t(n));
    }
    if (inflater && !inflater->isFinished())
        inflater->finish(sink);
    if (endsInHole && ::ftruncate(out, off_t(written)) != 0) // a trailing hole needs the file's length
        throw ZipExtractor::permissionOrUnknown(errno, m_finalRoot);
    if (written != entry.uncompressedSize)
        throw ArchiveError::corrupted(QStringLiteral("expected %1 bytes, got %2").arg(entry.uncompressedSize).arg(written));
    if (crc.value() != entry.crc32)
        throw ArchiveError::corrupted(QStringLiteral("checksum mismatch"));
    return written;
}

std::optional<QString> Run::writeSymlink(const ZipEntry& entry, const QStringList& parts)
{
    const QString& name = entry.rawName;
    const QString unreadable = unreadableLinkSentence(name);
    if ((entry.method != 0 && entry.method != 8) || entry.uncompressedSize < 1 || entry.uncompressedSize > linkTargetLimit
        || entry.compressedSize < 1 || entry.compressedSize > linkCompressedLimit)
        return unreadable;
    QByteArray target;
    try {
        const std::int64_t start = ZipArchive::dataOffset(entry, m_archive.fd, m_archiveSize);
        if (!m_claims.claim(entry.headerOffset, start + entry.compressedSize))
            return unreadable;
        const QByteArray data = ZipArchive::readAt(m_archive.fd, start, entry.compressedSize);
        if (entry.method == 8) {
            Inflater inflater(Inflater::linkOutput);
            inflater.feed(data.constData(), std::size_t(data.size()), true, [&](const char* piece, std::size_t size) {
                if (target.size() + qsizetype(size) > linkTargetLimit)
                    throw ArchiveError::corrupted(QStringLiteral("symbolic link target is too long"));
                target.append(piece, qsizetype(size));
            });
        } else {
            target = data;
        }
    } catch (const ArchiveError&) {
        return unreadable;
    }
    Crc32 crc;
    crc.update(target.constData(), std::size_t(target.size()));
    if (target.size() != entry.uncompressedSize || crc.value() != entry.crc32)
        return unreadable;
    const QString text = QString::fromUtf8(target);
    if (target.isEmpty() || target.contains('\0') || text.toUtf8() != target)
        return unreadable;
    if (!SafePath::linkTargetStaysInside(text, parts))
        return outsideLinkSentence(name);
    const QString path = m_tree->pathOf(parts);
    if (itemThere(path))
        return std::nullopt; // something is there already (a dangling link too): it stays
    PendingLink link{parts.mid(0, parts.size() - 1), {}, path, {}, name};
    MovableFd folder;
    try {
        folder = m_tree->openFolder(link.folderParts, false);
    } catch (const SystemError&) {
        return unreadable;
    }
    // The check meets the link with its folder's links resolved, as it walks.
    link.key = SafePath::resolved(zipExtractorParent(path)) + QLatin1Char('/') + parts.last();
    if (m_pendingTargets.contains(link.key))
        return std::nullopt; // an earlier entry of the same name: it stays
    if (!m_rootCreated)
        TransferLeftovers::recordFolder(zipExtractorParent(path));
    link.hidden = TransferLeftovers::temporaryName();
    if (::symlinkat(target.constData(), folder.fd, link.hidden.constData()) != 0)
        return unreadable;
    m_pendingTargets.insert(link.key, text);
    if (!SafePath::linkResolvesInside(link.key, m_root, [this](const QString& p) { return pendingOrDiskLink(p); })) {
        m_pendingTargets.remove(link.key);
        ::unlinkat(folder.fd, link.hidden.constData(), 0);
        return outsideLinkSentence(name);
    }
    m_pendingLinks.append(std::move(link));
    return std::nullopt;
}

} // namespace

const char* const ZipExtractor::originAttributes[2] = {"user.xdg.origin.url", "user.xdg.referrer.url"};

bool ClaimedRanges::claim(std::int64_t start, std::int64_t end)
{
    if (start >= end)
        return false;
    const auto next = m_ranges.lower_bound({start, std::numeric_limits<std::int64_t>::min()});
    if (next != m_ranges.end() && next->first < end)
        return false;
    if (next != m_ranges.begin() && std::prev(next)->second > start)
        return false;
    m_ranges.emplace_hint(next, start, end);
    return true;
}

ZipExtractor::Environment ZipExtractor::Environment::standard()
{
    Environment env;
    env.freeSpace = &ZipExtractor::volumeFree;
    env.unfinishedRecords = UnfinishedExtractions::folder();
    return env;
}

std::optional<std::int64_t> ZipExtractor::volumeFree(const QString& path)
{
    QString probe = SafePath::standardised(path);
    while (!existsFollowing(probe)) {
        const QString parent = QFileInfo(probe).path();
        if (parent == probe)
            return std::nullopt;
        probe = parent;
    }
    struct statvfs st;
    if (::statvfs(QFile::encodeName(probe).constData(), &st) != 0)
        return std::nullopt;
    const unsigned long long bytes = static_cast<unsigned long long>(st.f_bavail) * st.f_frsize;
    return bytes > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max() : std::int64_t(bytes);
}

std::optional<ArchiveError> ZipExtractor::roomShortfall(std::int64_t needed, const QString& near, const Environment& environment)
{
    const std::optional<std::int64_t> available = environment.freeSpace ? environment.freeSpace(near) : std::nullopt;
    if (!available || *available >= needed)
        return std::nullopt;
    return ArchiveError::noRoom(needed, *available);
}

ArchiveResult<ExtractionResult> ZipExtractor::extract(const ExtractionRequest& request, const ZipSummary& summary,
                                                      const CancelToken& cancel, const Progress& progress,
                                                      const Environment& environment)
{
    try {
        Run run(request, summary, cancel, progress, environment);
        return run.run();
    } catch (const ArchiveError& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return ArchiveError::unknownError(QStringLiteral("out of memory"));
    }
}

QString ZipExtractor::notWrittenReason(const QString& name, int code)
{
    switch (code) {
    case EEXIST:
    case ENOTDIR:
    case EISDIR:
        return zipExtractorText("\u201c%1\u201d was left out: something with the same name is in the way.").arg(name);
    case EINVAL:
    case EILSEQ:
        return zipExtractorText("\u201c%1\u201d was left out: its name has characters this disk doesn\u2019t accept.").arg(name);
    case ENAMETOOLONG:
        return zipExtractorText("\u201c%1\u201d was left out: its name is too long for this disk.").arg(name);
    default:
        return zipExtractorText("\u201c%1\u201d was left out: it couldn\u2019t be written (%2).").arg(name, systemText(code));
    }
}

QString ZipExtractor::errorText(const ArchiveError& error)
{
    return error.kind == ArchiveError::Kind::corruptedArchive ? zipExtractorText("its data is damaged") : zipExtractorText("couldn\u2019t be extracted");
}

ArchiveError ZipExtractor::permissionOrUnknown(int code, const QString& path)
{
    switch (code) {
    case EPERM:
    case EACCES:
    case EROFS:
        return ArchiveError::permission(path);
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // a file-size limit stops the write as a full disk would
        return ArchiveError::noRoom(0, 0);
    default:
        return ArchiveError::unknownError(systemText(code));
    }
}

} // namespace qm
