// The running program's memory at idle, and what each part of it holds. Starts the storage index on a
// stored index file as the program does (read, decode, sanitise and totals off the main thread, then
// the dashboard built off the main thread and published, the folders watched), waits until it is
// idle and prints the resident memory, the heap in use and the heap the allocator keeps free. Then it
// makes each part once more on its own and prints the heap it holds: the folder records (and the
// bytes their file lists' blocks take), the whole dashboard, the folder tree its build walks and the
// treemap it keeps, the palette's name table (as walked, once saved, and read from its cache as a
// start reads it), and the folder watcher.
// Arguments: <index file> <home folder the index was made of> [--stages] (the 1M-file tree of
// bench_treegen and the index file the program wrote for it; the file is read, never written). With
// --stages it only loads and builds, one after the other, and prints what each leaves resident.
//
//   bench_idle --program <home folder> [<quillmoor program>]
// measures the real program instead, its window shown offscreen (QT_QPA_PLATFORM=offscreen, on a
// 1920x1080 screen so that the window opens at its own size), the
// dashboard open and the index on, with <home folder> as its home (started without naming a folder,
// which would open on that folder instead) and its own folders in a scratch folder: the bare walk of
// the home is timed first (bench_index --walk-only beside this benchmark, the first start's
// yardstick), then a first start walks the home and stores its index, then quits; a second start reads that
// index and, once it has gone quiet (under 2 % of a core over 3 s), its resident memory is printed,
// and again 10 s later (the first start's too, once it has gone quiet and 10 s later), with what it holds by kind (heap, other anonymous memory, files) and the
// mappings that hold the most (a library's pages with the ones it changed, a font, the QML engine's
// heaps) and its threads. The program defaults to quillmoor beside this build's benchmarks.
//   --display :N   shows the window on that X server instead (a real window system; the window gets
//                  what that display's screen gives it), and prints what the window system's part
//                  holds: the window's image shared with the X server and the X libraries' pages.
//   --folder-first the second start opens on the folder view; once quiet it is measured, then a
//                  third start hands `--storage` to it (as a user's second launch would) and the
//                  dashboard, now opened beside the folder view, is measured once quiet.
//   --intensity I  the index intensity the user chose ("gentle", "balanced", "fast"); without it the
//                  setting is left out and the program's default (balanced) holds. The walk rests
//                  after each slice of work by the intensity's pause, so the first start's time
//                  against the bare walk is read at each of them.
//   --first-only   stops once the first start has gone quiet (the bare walk against the first
//                  start's: each root's walk as the program logs it, its wall and when it ended).
#include "Core/Dashboard/DashboardPublication.h"
#include "Core/Index/FileListStore.h"
#include "Core/Index/IndexFile.h"
#include "Core/Index/NameTable.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Time/DayIndex.h"
#include "Platform/FileEvents.h"
#include "Platform/OwnFileWriter.h"
#include "Platform/ProcessMemory.h"
#include "support/BenchSupport.h"

#include "Platform/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_set>

using namespace qm;

namespace {

double mib(qint64 bytes)
{
    return double(bytes) / 1048576.0;
}

// Bytes handed out by malloc and not yet freed, in every arena and in mapped blocks.
qint64 heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Bytes the allocator holds free in its arenas (kept for reuse, resident where touched).
qint64 heapHeldFree()
{
    return qint64(::mallinfo2().fordblks);
}

bool spinUntil(const std::function<bool()>& done, int seconds)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void memoryLines(const QString& when)
{
    qmbench::report(when + QStringLiteral(": resident"), mib(qmbench::rssBytes()), QStringLiteral("MiB"));
    qmbench::report(when + QStringLiteral(": heap in use"), mib(heapInUse()), QStringLiteral("MiB"));
    qmbench::report(when + QStringLiteral(": heap held free"), mib(heapHeldFree()), QStringLiteral("MiB"));
}

// The heap `make` leaves in use while its result is held.
template <typename Make>
auto heldBy(const QString& label, Make&& make)
{
    const qint64 before = heapInUse();
    auto result = make();
    qmbench::report(label, mib(heapInUse() - before), QStringLiteral("MiB"));
    return result;
}

// What the records' file lists hold, list by list: the blocks (rows, names and the rest) and how
// many are mapped rather than in the heap.
void listParts(const StorageSnapshot& records)
{
    struct Part {
        const char* name;
        const FileList& (*list)(const DirectoryAggregate&);
        qint64 lists = 0, files = 0, mapped = 0;
        std::size_t blocks = 0, names = 0;
    } parts[] = {{"notable", [](const DirectoryAggregate& r) -> const FileList& { return r.notable; }},
                 {"recent", [](const DirectoryAggregate& r) -> const FileList& { return r.recent; }},
                 {"sizable", [](const DirectoryAggregate& r) -> const FileList& { return r.sizable; }},
                 {"downloads", [](const DirectoryAggregate& r) -> const FileList& { return r.seldom().downloads; }},
                 {"captures", [](const DirectoryAggregate& r) -> const FileList& { return r.captures; }},
                 {"empties", [](const DirectoryAggregate& r) -> const FileList& { return r.empties; }}};
    for (const DirectoryAggregate& record : records.directories)
        for (Part& part : parts) {
            const FileList& list = part.list(record);
            if (list.isEmpty())
                continue;
            ++part.lists;
            part.files += list.size();
            part.mapped += list.isMapped() ? 1 : 0;
            part.blocks += list.heldBytes();
            QString path;
            for (qsizetype i = 0; i < list.size(); ++i) {
                list.pathInto(i, path);
                part.names += FileList::storedNameBytes(QStringView(path).mid(path.lastIndexOf(u'/') + 1));
            }
        }
    FileListStore::letPagesGo();
    for (const Part& part : parts) {
        if (part.lists == 0)
            continue;
        std::printf("  %-9s lists %7lld (%lld mapped), files %8lld, blocks %7.2f MiB: names %6.2f MiB, rows and "
                    "headers %6.2f MiB\n",
                    part.name, part.lists, part.mapped, part.files, mib(qint64(part.blocks)), mib(qint64(part.names)),
                    mib(qint64(part.blocks - std::min(part.blocks, part.names))));
    }
}

// In how many records each member is set, and what the records' maps take: a map's own block counted
// as the allocator hands it out (its usable size and the allocator's word before it), a map kept with
// the record's other maps by its share of their block.
void memberParts(const StorageSnapshot& records)
{
    using Record = DirectoryAggregate;
    struct Member {
        const char* name;
        bool (*set)(const Record&);
        qint64 records = 0;
    } members[] = {
        {"byKind", [](const Record& r) { return !r.byKind.isEmpty(); }},
        {"byExtension", [](const Record& r) { return !r.byExtension.isEmpty(); }},
        {"notable", [](const Record& r) { return !r.notable.isEmpty(); }},
        {"ageByDay", [](const Record& r) { return !r.ageByDay.isEmpty(); }},
        {"ageBeyondWindow", [](const Record& r) { return !r.ageBeyondWindow.isEmpty(); }},
        {"touchedByDay", [](const Record& r) { return !r.touchedByDay.isEmpty(); }},
        {"bytesTouchedByDay", [](const Record& r) { return !r.bytesTouchedByDay.isEmpty(); }},
        {"touchedByHour", [](const Record& r) { return !r.touchedByHour.isEmpty(); }},
        {"weekendByHour", [](const Record& r) { return !r.weekendByHour.isEmpty(); }},
        {"arrivedTouchByDay", [](const Record& r) { return !r.arrivedTouchByDay.isEmpty(); }},
        {"arrivalsBySlot", [](const Record& r) { return !r.arrivalsBySlot.isEmpty(); }},
        {"arrivalBytesBySlot", [](const Record& r) { return !r.arrivalBytesBySlot.isEmpty(); }},
        {"recent", [](const Record& r) { return !r.recent.isEmpty(); }},
        {"emptyFiles", [](const Record& r) { return r.emptyFiles != 0; }},
        {"excluded", [](const Record& r) { return !r.excluded.isZero(); }},
        {"sizable", [](const Record& r) { return !r.sizable.isEmpty(); }},
        {"subfolders", [](const Record& r) { return !r.subfolders.isEmpty(); }},
        {"packages", [](const Record& r) { return !r.seldom().packages.isEmpty(); }},
        {"markers", [](const Record& r) { return !r.seldom().markers.isEmpty(); }},
        {"scope (not the user's)", [](const Record& r) { return !r.scope.isUser(); }},
        {"hasRepository", [](const Record& r) { return r.hasRepository; }},
        {"rebuildable", [](const Record& r) { return r.rebuildable; }},
        {"isDownloads", [](const Record& r) { return r.isDownloads; }},
        {"linkedProject", [](const Record& r) { return r.seldom().linkedProject.has_value(); }},
        {"downloads", [](const Record& r) { return !r.seldom().downloads.isEmpty(); }},
        {"downloadsByDay", [](const Record& r) { return !r.seldom().downloadsByDay.isEmpty(); }},
        {"downloadsEmptyByDay", [](const Record& r) { return !r.seldom().downloadsEmptyByDay.isEmpty(); }},
        {"captures", [](const Record& r) { return !r.captures.isEmpty(); }},
        {"recordingsByDay", [](const Record& r) { return !r.seldom().recordingsByDay.isEmpty(); }},
        {"screenshotsByDay", [](const Record& r) { return !r.screenshotsByDay.isEmpty(); }},
        {"empties", [](const Record& r) { return !r.empties.isEmpty(); }},
        {"(block of seldom members)", [](const Record& r) { return r.hasSeldomBlock(); }},
    };
    FlatMapFigures maps;
    for (const Record& record : records.directories) {
        for (Member& member : members)
            member.records += member.set(record) ? 1 : 0;
        record.forEachMap([&maps](const auto& map) { maps.add(map.figures()); });
    }
    std::printf("  records %lld, %zu bytes each in the table; members set in how many:\n",
                qlonglong(records.directories.size()), sizeof(Record));
    for (const Member& member : members)
        std::printf("    %-22s %8lld\n", member.name, member.records);
    std::printf("  maps: %lld with entries, %lld in the pointer, %lld blocks of their own %.2f MiB, %lld gathered "
                "%.2f MiB\n",
                maps.maps, maps.inlined, maps.ownBlocks, mib(qint64(maps.ownBytes)), maps.gathered,
                mib(qint64(maps.gatheredBytes)));
}

// The dashboard built once more from the running index, and the two large structures of its build: the
// folder tree (the build's working memory; the dashboard keeps its top) and the treemap (kept whole,
// sharing the tree's unchanged levels while both live).
void dashboardParts(const StorageIndex& index, const QString& home)
{
    DashboardBuildInputs inputs;
    inputs.snapshot = index.snapshot();
    inputs.volume = index.selectedVolume();
    const QDateTime now = QDateTime::currentDateTime();
    inputs.now = DayIndex::referenceSeconds(now);
    inputs.today = DayIndex::index(now);
    inputs.home = home;
    inputs.volumeInfo = index.selectedInfo();
    const IndexDerived derived = heldBy(QStringLiteral("  the published dashboard, whole"), [&] {
        return DashboardPublication::build(inputs, makeCancelToken());
    });
    const DashboardSnapshot& dashboard = DashboardPublication::snapshotOf(derived);
    qmbench::report(QStringLiteral("  treemap nodes"), double(dashboard.treemap.links.size()), QString());
    qmbench::report(QStringLiteral("  sizable files listed"), double(dashboard.sizableByBytes.size()), QString());
    qmbench::report(QStringLiteral("  stale, huge and empty-folder list entries"),
                    double(dashboard.staleList.size() + dashboard.hugeList.size() + dashboard.emptyFolders.size()), QString());
    const FolderNode tree = heldBy(QStringLiteral("  the folder tree, while it is built"), [&] { return FolderNode::build(index.snapshot()); });
    heldBy(QStringLiteral("  the treemap beside that tree"),
           [&] { return TreemapBuilder::build(tree, home, {}, inputs.thresholds); });
}

// The load and the build one after the other on a pool thread, with the free heap handed back after
// each: the resident memory above the heap in use is what each stage leaves scattered.
void stages(const QString& store, const QString& home)
{
    QThreadPool pool;
    static StorageSnapshot records;
    pool.start([&] {
        IndexFile::LoadResult loaded = IndexFile::load(store);
        loaded.snapshot.sanitise();
        loaded.snapshot.rebuildTotals();
        records = std::move(loaded.snapshot);
    });
    pool.waitForDone();
    ProcessMemory::returnFreed();
    memoryLines(QStringLiteral("loaded alone, free heap handed back"));
    DashboardBuildInputs inputs;
    inputs.snapshot = records;
    inputs.volume = VolumeReader::boot();
    const QDateTime now = QDateTime::currentDateTime();
    inputs.now = DayIndex::referenceSeconds(now);
    inputs.today = DayIndex::index(now);
    inputs.home = home;
    static IndexDerived derived;
    pool.start([&] { derived = DashboardPublication::build(inputs, makeCancelToken()); });
    pool.waitForDone();
    ProcessMemory::returnFreed();
    memoryLines(QStringLiteral("dashboard built, free heap handed back"));
}

// ---- The real program

// CPU ticks (user + system) and resident kilobytes of a running process, from /proc.
struct ProcessFigures {
    qint64 ticks = -1;
    qint64 residentKiB = 0;
    qint64 anonymousKiB = 0;
    qint64 fileKiB = 0;
    qint64 sharedKiB = 0;   // shared memory: under X the window's image the server reads (MIT-SHM)
};

ProcessFigures figuresOf(qint64 pid)
{
    ProcessFigures f;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            f.ticks = fields[11].toLongLong() + fields[12].toLongLong();
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() < 2)
                continue;
            if (parts[0] == "VmRSS:")
                f.residentKiB = parts[1].toLongLong();
            else if (parts[0] == "RssAnon:")
                f.anonymousKiB = parts[1].toLongLong();
            else if (parts[0] == "RssFile:")
                f.fileKiB = parts[1].toLongLong();
            else if (parts[0] == "RssShmem:")
                f.sharedKiB = parts[1].toLongLong();
        }
    }
    return f;
}

// What a process holds resident, by mapping: a library by its file name (all its mappings; "changed"
// is the part its relocations and data made private), the heap, a named anonymous mapping (the QML
// engine's) and the unnamed anonymous mappings (large blocks, thread heaps and stacks) together.
struct MappingFigures {
    qint64 residentKiB = 0;
    qint64 changedKiB = 0;
    int mappings = 0;
};

// Calls `each` with every mapping of the process: its name as /proc gives it (a path, "[heap]", or
// empty for an unnamed anonymous mapping), its resident and its anonymous (changed) kilobytes.
template <typename Each>
void forEachMapping(qint64 pid, Each&& each)
{
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    QByteArray name;
    qint64 resident = 0;
    qint64 changed = 0;
    bool any = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.isEmpty() || parts[0].isEmpty())
            continue;
        if (!parts[0].endsWith(':')) {   // a mapping's own line: range, mode, offset, device, inode, name
            if (any)
                each(name, resident, changed);
            name = parts.size() > 5 ? parts.mid(5).join(' ') : QByteArray();
            resident = changed = 0;
            any = true;
        } else if (parts.size() > 1 && parts[0] == "Rss:") {
            resident += parts[1].toLongLong();
        } else if (parts.size() > 1 && parts[0] == "Anonymous:") {
            changed += parts[1].toLongLong();
        }
    }
    if (any)
        each(name, resident, changed);
}

std::map<QString, MappingFigures> mappingsOf(qint64 pid)
{
    std::map<QString, MappingFigures> byName;
    forEachMapping(pid, [&](const QByteArray& path, qint64 resident, qint64 changed) {
        QString name = path.isEmpty() ? QStringLiteral("[anonymous]") : QString::fromLocal8Bit(path);
        if (name.startsWith(QLatin1Char('/')))
            name = name.section(QLatin1Char('/'), -1).section(QStringLiteral(".so"), 0, 0, QString::SectionIncludeTrailingSep);
        MappingFigures& figures = byName[name];
        ++figures.mappings;
        figures.residentKiB += resident;
        figures.changedKiB += changed;
    });
    return byName;
}

// Whether a library (by its file name) is the X window system's part: Qt's xcb platform and input
// context plugins and the X, xcb, xkbcommon and session libraries they bring.
bool isWindowSystemLibrary(const QString& name)
{
    static const QRegularExpression windowSystem(
        QStringLiteral("^(libqxcb|libQt6XcbQpa|libX|libxcb|libxkbcommon-x11|libSM|libICE|libcomposeplatform|libibusplatform)"));
    return windowSystem.match(name).hasMatch();
}

void printMappings(qint64 pid, int most)
{
    const auto byName = mappingsOf(pid);
    std::vector<std::pair<QString, MappingFigures>> sorted(byName.begin(), byName.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.residentKiB > b.second.residentKiB; });
    int libraries = 0;
    qint64 librariesKiB = 0;
    for (const auto& [name, figures] : sorted)
        if (name.contains(QStringLiteral(".so"))) {
            ++libraries;
            librariesKiB += figures.residentKiB;
        }
    std::printf("  %d libraries mapped, %.1f MiB resident of them; the largest mappings (resident, changed):\n",
                libraries, librariesKiB / 1024.0);
    int windowSystem = 0;
    qint64 windowSystemKiB = 0;
    for (const auto& [name, figures] : sorted)
        if (isWindowSystemLibrary(name)) {
            ++windowSystem;
            windowSystemKiB += figures.residentKiB;
        }
    if (windowSystem > 0)
        std::printf("  of them the X window system's part: %d libraries, %.1f MiB resident\n", windowSystem,
                    windowSystemKiB / 1024.0);
    for (int i = 0; i < most && i < int(sorted.size()); ++i)
        std::printf("    %8.1f MiB %8.1f MiB  %s\n", sorted[size_t(i)].second.residentKiB / 1024.0,
                    sorted[size_t(i)].second.changedKiB / 1024.0, qPrintable(sorted[size_t(i)].first));
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    std::printf("  threads: %lld\n", qlonglong(tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()));
}

// Resident kilobytes of the process's mappings of files in `folder` (its own folder: the name
// table's store, a mapping of a nameless copy there, listed as "<folder>/#<inode> (deleted)").
qint64 residentInKiB(qint64 pid, const QString& folder)
{
    const QByteArray prefix = QFile::encodeName(folder) + '/';
    qint64 kib = 0;
    forEachMapping(pid, [&](const QByteArray& path, qint64 resident, qint64) {
        if (path.startsWith(prefix))
            kib += resident;
    });
    return kib;
}

// Waits, looking four times a second, until the process has used under 2 % of a core over 3 s, no
// sooner than `least` seconds after it started; false when it ended or `most` seconds passed.
// `quietFor` gets how long ago, in ms, that quiet stretch began: the program went quiet then, not
// when it was seen (to a quarter of a second: a look once a second put it up to a second late).
bool untilQuiet(QProcess& program, int least, int most, const std::function<bool()>& ready = {},
                qint64* quietFor = nullptr)
{
    constexpr int stepMs = 250;
    constexpr std::size_t stretch = 3000 / stepMs;   // looks in the 3 s stretch
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    QElapsedTimer t;
    t.start();
    std::vector<qint64> ticks;
    std::vector<qint64> taken;
    while (t.elapsed() < most * 1000) {
        if (program.state() != QProcess::Running)
            return false;
        ticks.push_back(figuresOf(program.processId()).ticks);
        taken.push_back(t.elapsed());
        if (ticks.size() > stretch && t.elapsed() >= least * 1000 && (!ready || ready())) {
            const std::size_t from = ticks.size() - 1 - stretch;
            const qint64 used = ticks.back() - ticks[from];
            const double seconds = double(taken.back() - taken[from]) / 1000.0;
            if (double(used) / double(ticksPerSecond) < 0.02 * seconds) {
                if (quietFor)
                    *quietFor = t.elapsed() - taken[from];
                return true;
            }
        }
        program.waitForFinished(stepMs);
    }
    return false;
}

bool quit(QProcess& program)
{
    if (program.state() != QProcess::Running)
        return false;
    ::kill(pid_t(program.processId()), SIGTERM);
    if (program.waitForFinished(120000))
        return true;
    program.kill();
    program.waitForFinished(10000);
    return false;
}

// How the real program is shown (see the top of this file).
struct ProgramRun {
    QString binary;    // empty: quillmoor beside this build's benchmarks
    QString display;   // an X display (":N"); empty: offscreen
    bool folderFirst = false;
    QString intensity;   // empty: the program's default
    bool firstOnly = false;   // the bare walk and the first start only
};

int measureProgram(const QString& home, ProgramRun run)
{
    QString binary = run.binary;
    if (binary.isEmpty())
        binary = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/App/quillmoor");
    if (!QFileInfo(binary).isExecutable()) {
        std::fprintf(stderr, "no program at %s: build the quillmoor target\n", qPrintable(binary));
        return 1;
    }
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quillmoor-idle-XXXXXX"));
    const QString config = scratch.path() + QStringLiteral("/config");
    const QString data = scratch.path() + QStringLiteral("/data");
    const QString runtime = scratch.path() + QStringLiteral("/run");
    for (const QString& folder : {config + QStringLiteral("/Quillmoor"), data, scratch.path() + QStringLiteral("/cache"), runtime})
        QDir().mkpath(folder);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A user past the welcome, with the index on and the dashboard open at start.
    QVariantMap defaults;
    defaults.insert(QStringLiteral("QVR.settings.firstLaunchCompleted"), true);
    defaults.insert(QStringLiteral("QVR.settings.openDashboard"), !run.folderFirst);
    defaults.insert(QStringLiteral("QVR.settings.indexing"), true);
    if (!run.intensity.isEmpty())
        defaults.insert(QStringLiteral("QVR.settings.intensity"), run.intensity);
    if (!OwnFileWriter::writeFile(config + QStringLiteral("/Quillmoor/defaults.plist"), PropertyList::encode(defaults))) {
        std::fprintf(stderr, "cannot write the settings\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), scratch.path() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // The offscreen platform's own screen is 800x800, smaller than the window's first size
    // (1440x900): a screen of a common laptop's size lets the window open at its real size, so
    // that what its pictures and layouts hold is what a user's window holds.
    const QString screens = scratch.path() + QStringLiteral("/screens.json");
    QFile screensFile(screens);
    if (!screensFile.open(QIODevice::WriteOnly)
        || screensFile.write(R"({"screens":[{"name":"bench","x":0,"y":0,"width":1920,"height":1080,)"
                             R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})") < 0) {
        std::fprintf(stderr, "cannot write the screen's description\n");
        return 1;
    }
    screensFile.close();
    if (run.display.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screens);
    } else {
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("DISPLAY"), run.display);
    }
    // The walk's own time, as the program logs it: the monotonic clock's seconds, then the line. (Qt's
    // "process" time counts from the program's first message, half a second or more after it started.)
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quillmoor.index.walk.debug=true"));
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time boot} %{message}"));
    const QString indexFile = data + QStringLiteral("/Quillmoor/storage-index.plist");
    // No folder is named: a folder given at launch is opened instead of the view the settings
    // choose (the dashboard), and the home is the program's HOME.
    auto start = [&](QProcess& program, const QStringList& arguments = {}) {
        program.setProcessEnvironment(env);
        program.setStandardOutputFile(scratch.path() + QStringLiteral("/out.log"), QIODevice::Append);
        program.setStandardErrorFile(scratch.path() + QStringLiteral("/err.log"), QIODevice::Append);
        program.start(binary, arguments);
        return program.waitForStarted(30000);
    };

    std::printf("the real program over %s, its window %s, opening on the %s, index intensity %s; %s\n", qPrintable(home),
                run.display.isEmpty() ? "offscreen on a 1920x1080 screen"
                                      : qPrintable(QStringLiteral("on the X display ") + run.display),
                run.folderFirst ? "folder view" : "dashboard",
                run.intensity.isEmpty() ? "the default" : qPrintable(run.intensity), qPrintable(qmbench::loadAverage()));
    // The yardstick: the index's bare walk of the same home on the same cores, a process of its own
    // (bench_index --walk-only), just before the first start.
    double bareWalk = 0;
    {
        QProcess walk;
        walk.setProcessChannelMode(QProcess::MergedChannels);
        walk.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        walk.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_index"), {home, QStringLiteral("--walk-only")});
        if (walk.waitForStarted(30000) && walk.waitForFinished(1800000) && walk.exitCode() == 0) {
            bareWalk = t.elapsed() / 1000.0;
            qmbench::report(QStringLiteral("the bare walk of the home (bench_index --walk-only)"), bareWalk, QStringLiteral("s"));
        } else {
            std::printf("the bare walk could not be timed (build bench_index beside this benchmark)\n");
        }
    }
    {
        QProcess first;
        QElapsedTimer t;
        t.start();
        // The log's clock in milliseconds (Qt writes it from 32 bits), set against this start.
        const auto sinceStart = [&](double logged) {
            const auto ms = quint32(qint64(logged * 1000.0 + 0.5));
            return double(quint32(ms - quint32(t.msecsSinceReference()))) / 1000.0;
        };
        qint64 quietFor = 0;
        if (!start(first)
            || !untilQuiet(first, 5, 1800, [&] { return QFileInfo(indexFile).size() > 0; }, &quietFor)) {
            std::fprintf(stderr, "the first start did not walk the home and store its index (see %s)\n",
                         qPrintable(scratch.path()));
            scratch.setAutoRemove(false);
            quit(first);
            return 1;
        }
        const double seenQuiet = t.elapsed() / 1000.0;
        const double wentQuiet = (t.elapsed() - quietFor) / 1000.0;
        qmbench::report(QStringLiteral("first start: walked, stored and quiet after"), seenQuiet, QStringLiteral("s"));
        qmbench::report(QStringLiteral("first start: went quiet at (the quiet stretch's start)"), wentQuiet,
                        QStringLiteral("s"));
        // The process's own CPU until then (all its threads), steadier than the wall time on a busy machine.
        qmbench::report(QStringLiteral("first start: its CPU until quiet"),
                        double(figuresOf(first.processId()).ticks) / double(::sysconf(_SC_CLK_TCK)), QStringLiteral("s"));
        if (bareWalk > 0) {
            qmbench::report(QStringLiteral("first start: times the bare walk"), seenQuiet / bareWalk, QStringLiteral("x"));
            qmbench::report(QStringLiteral("first start: went quiet at, times the bare walk"), wentQuiet / bareWalk,
                            QStringLiteral("x"));
            qmbench::report(QStringLiteral("first start: the goal, quiet by (3 s + twice the bare walk)"), 3 + 2 * bareWalk,
                            QStringLiteral("s"));
        }
        // Each root's walk, from the program's log: how long it took and when it ended.
        QFile log(scratch.path() + QStringLiteral("/err.log"));
        if (log.open(QIODevice::ReadOnly)) {
            static const QRegularExpression walked(QStringLiteral("^\\s*([0-9.]+) walked (.*) in ([0-9.]+) s"));
            for (const QString& line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
                const QRegularExpressionMatch m = walked.match(line);
                if (!m.hasMatch())
                    continue;
                const double took = m.captured(3).toDouble();
                qmbench::report(QStringLiteral("first start: the walk of %1").arg(m.captured(2)), took, QStringLiteral("s"));
                const double ended = sinceStart(m.captured(1).toDouble());
                qmbench::report(QStringLiteral("first start: that walk ended at"), ended, QStringLiteral("s"));
                qmbench::report(QStringLiteral("first start: from that walk's end until quiet"), wentQuiet - ended,
                                QStringLiteral("s"));
                if (bareWalk > 0 && m.captured(2) == home)
                    qmbench::report(QStringLiteral("first start: its walk, times the bare walk"), took / bareWalk,
                                    QStringLiteral("x"));
            }
        }
        qmbench::report(QStringLiteral("first start: index file"), double(QFileInfo(indexFile).size()), QStringLiteral("B"));
        qmbench::report(QStringLiteral("first start: name table's cache file"),
                        double(QFileInfo(data + QStringLiteral("/Quillmoor/file-names.cache")).size()), QStringLiteral("B"));
        // What a person sees the moment the first start has gone quiet, and a little later.
        const auto printFirst = [&](const QString& when) {
            const ProcessFigures f = figuresOf(first.processId());
            qmbench::report(when + QStringLiteral(": resident"), f.residentKiB / 1024.0, QStringLiteral("MiB"));
            qmbench::report(when + QStringLiteral(": of it anonymous (heap)"), f.anonymousKiB / 1024.0, QStringLiteral("MiB"));
            qmbench::report(when + QStringLiteral(": of it files in its own folder (name table's store, file lists)"),
                            residentInKiB(first.processId(), data + QStringLiteral("/Quillmoor")) / 1024.0, QStringLiteral("MiB"));
        };
        printFirst(QStringLiteral("first start, quiet"));
        if (run.firstOnly)
            return quit(first) ? 0 : 1;
        printMappings(first.processId(), 8);
        first.waitForFinished(10000);
        printFirst(QStringLiteral("first start, 10 s later"));
        quit(first);
    }
    QProcess second;
    QElapsedTimer t;
    t.start();
    if (!start(second) || !untilQuiet(second, 5, 1800)) {
        std::fprintf(stderr, "the second start did not go quiet (see %s)\n", qPrintable(scratch.path()));
        scratch.setAutoRemove(false);
        quit(second);
        return 1;
    }
    auto print = [&](const QString& when) {
        const ProcessFigures f = figuresOf(second.processId());
        qmbench::report(when + QStringLiteral(": resident"), f.residentKiB / 1024.0, QStringLiteral("MiB"));
        qmbench::report(when + QStringLiteral(": of it anonymous (heap)"), f.anonymousKiB / 1024.0, QStringLiteral("MiB"));
        qmbench::report(when + QStringLiteral(": of it files (code, fonts, mappings)"), f.fileKiB / 1024.0, QStringLiteral("MiB"));
        qmbench::report(when + QStringLiteral(": of it shared memory (the window's image the X server reads)"),
                        f.sharedKiB / 1024.0, QStringLiteral("MiB"));
        qmbench::report(when + QStringLiteral(": of it files in its own folder (name table's store, file lists)"),
                        residentInKiB(second.processId(), data + QStringLiteral("/Quillmoor")) / 1024.0, QStringLiteral("MiB"));
        printMappings(second.processId(), 16);
    };
    qmbench::report(QStringLiteral("second start: quiet after"), t.elapsed() / 1000.0, QStringLiteral("s"));
    print(QStringLiteral("idle, the index read"));
    second.waitForFinished(10000);
    print(QStringLiteral("idle, 10 s later"));
    std::printf("%s\n", qPrintable(qmbench::loadAverage()));
    if (run.folderFirst) {
        // A second launch asking for the dashboard hands the request over to the running copy.
        QProcess request;
        if (!start(request, {QStringLiteral("--storage")}) || !request.waitForFinished(60000) || request.exitCode() != 0) {
            std::fprintf(stderr, "the running copy did not take the request for the dashboard (see %s)\n",
                         qPrintable(scratch.path()));
            scratch.setAutoRemove(false);
            quit(second);
            return 1;
        }
        t.restart();
        if (!untilQuiet(second, 5, 1800)) {
            std::fprintf(stderr, "the dashboard opened later did not go quiet (see %s)\n", qPrintable(scratch.path()));
            scratch.setAutoRemove(false);
            quit(second);
            return 1;
        }
        qmbench::report(QStringLiteral("the dashboard opened beside the folder view: quiet after"), t.elapsed() / 1000.0,
                        QStringLiteral("s"));
        print(QStringLiteral("idle, the dashboard opened later"));
        std::printf("%s\n", qPrintable(qmbench::loadAverage()));
    }
    return quit(second) ? 0 : 1;
}

// The palette's name table over the home: in the heap as its walk leaves it, once saved (its ordered
// store then a mapping of a private copy), and read from its cache as a start reads it; and what
// the resident memory grows by while a search of every name runs and after it.
void nameTableParts(const QString& home, const QString& cache)
{
    qint64 before = heapInUse();
    {
        NameTable walked;
        walked.build({home});
        qmbench::report(QStringLiteral("  the name table as walked (in the heap), names"), double(walked.count()), QString());
        qmbench::report(QStringLiteral("  the name table as walked (in the heap)"), mib(heapInUse() - before), QStringLiteral("MiB"));
        walked.save(cache, 1);
        qmbench::report(walked.isMapped() ? QStringLiteral("  the name table once saved (store mapped)")
                                          : QStringLiteral("  the name table once saved (store NOT mapped)"),
                        mib(heapInUse() - before), QStringLiteral("MiB"));
    }
    ProcessMemory::returnFreed();
    before = heapInUse();
    const qint64 residentBefore = qmbench::rssBytes();
    NameTable loaded;
    loaded.load(cache, 1);
    qmbench::report(QStringLiteral("  the name table read from its cache"), mib(heapInUse() - before), QStringLiteral("MiB"));
    qmbench::report(QStringLiteral("    resident growth once read"), mib(qmbench::rssBytes() - residentBefore), QStringLiteral("MiB"));
    loaded.query(QStringLiteral("nothing-like-this-name"));
    qmbench::report(QStringLiteral("    resident growth after a search of every name"), mib(qmbench::rssBytes() - residentBefore),
                    QStringLiteral("MiB"));
}

} // namespace

int main(int argc, char** argv)
{
    ProcessMemory::configure();   // the allocator set up as the program sets it, before any thread
    const char* usage = "usage: bench_idle <index file> <home folder> [--stages]\n"
                        "     | bench_idle --program <home folder> [<quillmoor>] [--display :N] [--folder-first]\n"
                        "                  [--intensity gentle|balanced|fast] [--first-only]\n";
    if (argc > 2 && qstrcmp(argv[1], "--program") == 0) {
        QCoreApplication app(argc, argv);
        ProgramRun run;
        for (int i = 3; i < argc; ++i) {
            if (qstrcmp(argv[i], "--display") == 0 && i + 1 < argc)
                run.display = QString::fromLocal8Bit(argv[++i]);
            else if (qstrcmp(argv[i], "--folder-first") == 0)
                run.folderFirst = true;
            else if (qstrcmp(argv[i], "--first-only") == 0)
                run.firstOnly = true;
            else if (qstrcmp(argv[i], "--intensity") == 0 && i + 1 < argc)
                run.intensity = QString::fromLocal8Bit(argv[++i]);
            else if (argv[i][0] != '-' && run.binary.isEmpty())
                run.binary = QString::fromLocal8Bit(argv[i]);
            else {
                std::fputs(usage, stderr);
                return 2;
            }
        }
        return measureProgram(QDir(QString::fromLocal8Bit(argv[2])).absolutePath(), run);
    }
    if (argc < 3) {
        std::fputs(usage, stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString home = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quillmoor-bench-XXXXXX"));
    const QString store = scratch.path() + QStringLiteral("/storage-index.plist");
    if (!QFile::copy(file, store)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    const VolumeIdentity boot = VolumeReader::boot();
    memoryLines(QStringLiteral("at start"));
    if (argc > 3 && qstrcmp(argv[3], "--stages") == 0) {
        stages(store, home);
        // Ends holding both, so that a heap profiler (heaptrack) lists what they hold as not freed.
        std::fflush(stdout);
        std::_Exit(0);
    }

    StorageIndex::Options options;
    options.storeFile = store;
    options.home = home;
    options.selfStarting = false;
    options.roots = QList<IndexRoot>{IndexRoot{home, boot, false}};
    options.environment.bootVolume = [boot] { return boot; };
    options.environment.buildDashboard = [](const DashboardBuildInputs& inputs, const CancelToken& stop) {
        return DashboardPublication::build(inputs, stop);
    };
    // As the program does once a dashboard is published.
    double handBackMs = 0;
    options.environment.dashboardPublished = [&handBackMs](const IndexDerived&, bool) {
        QElapsedTimer handBack;
        handBack.start();
        ProcessMemory::returnFreed();
        handBackMs = handBack.nsecsElapsed() / 1e6;
    };
    QElapsedTimer t;
    t.start();
    auto index = std::make_unique<StorageIndex>(options);
    index->setDashboardOnScreen(true);
    if (!spinUntil([&] { return index->isLoaded() && index->derived().isBuilt; }, 1800)) {
        std::fprintf(stderr, "the index did not load and build its dashboard\n");
        return 1;
    }
    qmbench::report(QStringLiteral("loaded and dashboard published"), t.elapsed() / 1000.0, QStringLiteral("s"));
    qmbench::report(QStringLiteral("folder records"), double(index->snapshot().directories.size()), QString());
    qmbench::report(QStringLiteral("handing the build's free heap back took"), handBackMs, QStringLiteral("ms"));
    spinUntil([&] { return index->watcher() && index->watcher()->isReady(); }, 600);
    spinUntil([] { return false; }, 2);
    memoryLines(QStringLiteral("idle"));
    qmbench::report(QStringLiteral("idle: peak resident so far"), mib(qmbench::peakRssBytes()), QStringLiteral("MiB"));
    // What stays resident of the free heap once it is handed back: pages shared with live blocks.
    QElapsedTimer trim;
    trim.start();
    ProcessMemory::returnFreed();
    qmbench::report(QStringLiteral("idle, handing the free heap back took"), trim.nsecsElapsed() / 1e6, QStringLiteral("ms"));
    qmbench::report(QStringLiteral("idle, free heap handed back: resident"), mib(qmbench::rssBytes()),
                    QStringLiteral("MiB"));

    // Each part made once more beside the running index: the heap it holds on its own.
    std::printf("parts, made again one at a time (heap held):\n");
    {
        // As the index reads them: their file lists then moved out of the heap, before the totals.
        StorageSnapshot records = heldBy(QStringLiteral("  folder records, read as the index reads them"), [&] {
            IndexFile::LoadResult loaded = IndexFile::load(store);
            loaded.snapshot.sanitise();
            FileListStore::map(loaded.snapshot, scratch.path());
            loaded.snapshot.rebuildTotals();
            return std::move(loaded.snapshot);
        });
        listParts(records);
        memberParts(records);
        const FileListStore::Figures mapped = FileListStore::figures();
        qmbench::report(QStringLiteral("  file list mappings alive (the running index's and these)"), double(mapped.mappings), QString());
        qmbench::report(QStringLiteral("  their file lists' mapped file"), mib(qint64(mapped.bytes)), QStringLiteral("MiB"));
        // Their table (the records' own room and the index finding them) and their keys' characters,
        // a block of characters counted once however many keys share it.
        qmbench::report(QStringLiteral("  of it: their table"), mib(qint64(records.directories.heldBytes())),
                        QStringLiteral("MiB"));
        std::unordered_set<const void*> blocks;
        std::size_t keyBytes = 0;
        for (auto it = records.directories.cbegin(); it != records.directories.cend(); ++it) {
            const QArrayData* block = QString(it.key()).data_ptr().d_ptr();
            if (block && blocks.insert(block).second)
                keyBytes += sizeof(QArrayData) + std::size_t(block->constAllocatedCapacity()) * sizeof(char16_t);
        }
        qmbench::report(QStringLiteral("  of it: their keys' characters"), mib(qint64(keyBytes)), QStringLiteral("MiB"));
        qmbench::report(QStringLiteral("  blocks of characters the keys take"), double(blocks.size()), QString());
    }
    dashboardParts(*index, home);
    nameTableParts(home, scratch.path() + QStringLiteral("/file-names.cache"));
    index.reset();
    ProcessMemory::returnFreed();
    memoryLines(QStringLiteral("after the index is gone"));
    // The index's folder watcher, made again once the index's own watches are gone (the system
    // limits the watches of a user).
    {
        FileEvents::Options watch;
        watch.roots = {home};
        watch.handler = [](const QStringList&) {};
        const auto watcher = heldBy(QStringLiteral("  the folder watcher over the home"), [&] {
            auto made = FileEvents::create(watch);
            spinUntil([&] { return !made || made->isReady(); }, 600);
            return made;
        });
        qmbench::report(QStringLiteral("  folders watched"), watcher ? watcher->watchCount() : 0, QString());
    }
    return 0;
}
