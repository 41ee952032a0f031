// The git state of a browsed folder: the porcelain parser and the change count, the safety check
// on fixture repositories, the child's environment, where a working copy may be found, the cache,
// the runner's deadline and cancellation, and whole reads on real repositories made here.

#include "Core/Git/GitReader.h"
#include "Core/Git/GitSafety.h"
#include "Core/Git/GitStatus.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// Looked up during static initialisation, before a test runs, and empty when no git is installed.
// gitIn dereferences it without a check, so a test that calls gitIn has to skip first when it is
// empty.
const std::optional<QString> git = GitReader::findExecutable();

// Canonical because the tests compare paths as text: repositoryRoot gives back paths with links
// resolved, and a home folder reached through a link would not match them.
QString home() { return QDir(QDir::homePath()).canonicalPath(); }

// Empties only the named folder and creates its parents as needed. What lies beside it survives
// from an earlier run, so "roots/project" is fresh while its sibling "roots/src-link" may be old.
QString freshFolder(const QString& name)
{
    const QString path = home() + QLatin1Char('/') + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// An ASSERT leaves only the function it stands in, which must return void. A failed write is
// recorded as a failure, but the calling test runs on.
void write(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(qmtest::writeFile(path, bytes)) << path.toStdString();
}

// Runs git in `folder` with a throwaway identity; the test's own environment is a sandbox.
void gitIn(const QString& folder, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    // Starts from the test's own environment, so HOME and PATH carry over; the four names added
    // let a commit succeed where no user.name or user.email is configured.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("t"));
    env.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("t@example.invalid"));
    env.insert(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("t"));
    env.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("t@example.invalid"));
    p.setProcessEnvironment(env);
    p.start(*git, args);
    // False also when the program could not be started, so this covers both a missing binary and
    // one still running after 30 seconds.
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << args.join(' ').toStdString() << p.readAllStandardError().toStdString();
}

using States = QHash<QString, GitState>;

} // namespace

// Feeds the parser NUL-separated records, in which a rename or copy puts the new path first and
// the old one in a piece of its own. The QByteArrays are built with explicit lengths because the
// constructor would otherwise stop at the first NUL.
TEST(GitParse, RecordsGiveStatesAndMarkTheFoldersAbove)
{
    // Never created on disk: parse() works on text alone and puts this prefix before the relative
    // paths.
    const QString r = QStringLiteral("/w/repo");
    struct Case {
        const char* name;
        QByteArray porcelain;
        States states;
        int count;
    };
    const QList<Case> cases = {
        {"rename skips the old path", QByteArray("R  new.txt\0old.txt\0", 19), {{r + "/new.txt", GitState::renamed}}, 1},
        {"copy skips its source", QByteArray("C  b.txt\0a.txt\0", 16), {{r + "/b.txt", GitState::added}}, 1},
        {"work-tree change marks its folders", QByteArray(" M src/a/b.c\0", 13),
         {{r + "/src/a/b.c", GitState::modified}, {r + "/src/a", GitState::modified}, {r + "/src", GitState::modified}}, 1},
        {"untracked folder loses its slash", QByteArray("?? build/\0", 10), {{r + "/build", GitState::untracked}}, 1},
        {"conflicts", QByteArray("UU a\0AA b\0DD c\0AU d\0DU e\0", 25),
         {{r + "/a", GitState::conflicted}, {r + "/b", GitState::conflicted}, {r + "/c", GitState::conflicted},
          {r + "/d", GitState::conflicted}, {r + "/e", GitState::conflicted}}, 5},
        {"MD, AM and a staged-new work-tree code", QByteArray("MD x\0AM y\0 A z\0", 15),
         {{r + "/x", GitState::deleted}, {r + "/y", GitState::added}, {r + "/z", GitState::modified}}, 3},
        {"a folder reported by git is counted, marks are not", QByteArray("?? d/\0 M d/e/f\0", 15),
         {{r + "/d", GitState::untracked}, {r + "/d/e/f", GitState::modified}, {r + "/d/e", GitState::modified}}, 2},
        {"short and empty pieces, and a path climbing out", QByteArray("M\0\0 M ../../etc/passwd\0", 24), {}, 0},
        {"names with spaces and non-ASCII", QByteArray(" M caf\xc3\xa9 menu.txt\0", 19),
         {{r + QString::fromUtf8("/caf\xc3\xa9 menu.txt"), GitState::modified}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const States states = GitReader::parse(c.porcelain, r);
        EXPECT_EQ(states, c.states);
        // Counted from the finished hash, where folder marks sit beside real records: " M
        // src/a/b.c" yields three entries but one change.
        EXPECT_EQ(GitReader::reportedCount(states), c.count);
    }
}

// problem() returns nothing for a repository that may be read, else a reason that begins with the
// offending file where there is one. The texts are compared exactly, so rewording a reason means
// changing it here too.
TEST(GitSafetyCheck, RefusesRepositoriesThatNameProgramsAndPassesTheRest)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, QByteArray>> files; // relative to the top folder
        std::optional<QString> problem;
    };
    // One byte over the limit, and made of comment characters, so nothing but the size can be the
    // ground for refusal.
    const QByteArray big(int(GitSafety::maxFileBytes) + 1, '#');
    // An include is refused whatever it points to, since the included file could hold the very
    // sections refused here. A missing config is no problem in itself: the info/attributes case
    // has none and is still judged by its attributes. Section, key and attribute names match in
    // either letter case, as in [Filter.evil] and FILTER=x.
    const QList<Case> cases = {
        {"plain repository", {{".git/config", "[core]\n\tbare = false\n"}}, std::nullopt},
        {"no .git", {{"README", "x"}}, QStringLiteral("no .git")},
        {"filter section", {{".git/config", "[filter \"lfs\"]\n\tclean = x\n"}}, QStringLiteral("config: filter section")},
        {"older filter form", {{".git/config", "[Filter.evil]\n\tclean = x\n"}}, QStringLiteral("config: filter section")},
        {"include", {{".git/config", "[include]\n\tpath = other\n"}}, QStringLiteral("config: include section")},
        {"includeIf", {{".git/config", "[includeIf \"gitdir:~/\"]\n\tpath = o\n"}}, QStringLiteral("config: include section")},
        {"textconv key", {{".git/config", "[diff \"x\"]\n\ttextconv = cat\n"}}, QStringLiteral("config: key names a program")},
        {"askpass after a bracket", {{".git/config", "[core]askPass=x\n"}}, QStringLiteral("config: key names a program")},
        {"overridden keys pass",
         {{".git/config", "[core]\n\tsshCommand = x\n\tfsmonitor = y\n\thooksPath = z\n\tpager = less\n[credential]\n\thelper = s\n"}},
         std::nullopt},
        {"worktree config", {{".git/config", ""}, {".git/config.worktree", "[filter \"x\"]\n"}},
         QStringLiteral("config.worktree: filter section")},
        {"oversized config", {{".git/config", big}}, QStringLiteral("unreadable config")},
        {"top attributes, even in a comment", {{".git/config", ""}, {".gitattributes", "# * filter=x\n"}},
         QStringLiteral(".gitattributes: filter attribute")},
        {"info attributes", {{".git/info/attributes", "* FILTER=x\n"}}, QStringLiteral("info/attributes: filter attribute")},
        {"subfolder attributes are not read", {{".git/config", ""}, {"sub/.gitattributes", "* filter=x\n"}}, std::nullopt},
        {".git file to a clean folder", {{".git", "gitdir: ../elsewhere/g\n"}, {"../elsewhere/g/config", ""}}, std::nullopt},
        {".git file whose common folder filters",
         {{".git", "\ngitdir:  ../elsewhere2/g\t\n"}, {"../elsewhere2/g/commondir", "../common\n"},
          {"../elsewhere2/common/config", "[filter \"x\"]\n"}},
         QStringLiteral("config: filter section")},
        {".git file without gitdir", {{".git", "nothing\n"}}, QStringLiteral("unreadable .git file")},
        {"empty gitdir", {{".git", "gitdir:   \n"}}, QStringLiteral("empty gitdir")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own numbered parent, because some write beside the top folder:
        // "../elsewhere/g" of case 14 lands in safety/14/elsewhere. A relative gitdir starts from
        // the top folder and commondir from the git folder, so "../common" read in elsewhere2/g
        // means elsewhere2/common.
        const QString root = freshFolder(QStringLiteral("safety/%1/top").arg(n++));
        QDir().mkpath(root);
        for (const auto& [path, bytes] : c.files)
            write(root + QLatin1Char('/') + path, bytes);
        EXPECT_EQ(GitSafety::problem(root), c.problem);
    }
}

TEST(GitSafetyCheck, ChildEnvironmentHoldsOnlyTheAllowListAndTheForcedValues)
{
    // Mixes two variables that may pass with three that would redirect git or load code into it.
    // PATH is left out on purpose of the result: it appears in the child's environment all the
    // same, with a fixed value.
    QProcessEnvironment from;
    from.insert("HOME", "/home/u");
    from.insert("LANG", "C.UTF-8");
    from.insert("GIT_DIR", "/elsewhere");
    from.insert("GIT_CONFIG_PARAMETERS", "'core.fsmonitor=evil'");
    from.insert("LD_PRELOAD", "/x.so");
    const QProcessEnvironment env = GitSafety::environment(from);
    QStringList keys = env.keys();
    // Sorted so the comparison does not hang on the order keys() gives. Comparing the full list
    // means that letting one more variable through fails here: two are copied and eight are
    // forced.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"GIT_ATTR_NOSYSTEM", "GIT_CONFIG_GLOBAL", "GIT_CONFIG_NOSYSTEM", "GIT_CONFIG_SYSTEM",
                                 "GIT_OPTIONAL_LOCKS", "GIT_PAGER", "GIT_TERMINAL_PROMPT", "HOME", "LANG", "PATH"}));
    EXPECT_EQ(env.value("PATH"), "/usr/bin:/bin:/usr/sbin:/sbin");
    EXPECT_EQ(env.value("GIT_CONFIG_GLOBAL"), "/dev/null");
    // Counts list elements, so adding or dropping an option must be matched here.
    EXPECT_EQ(GitSafety::leadingOptions().size(), 32);
}

TEST(GitRepositoryRoot, FoundOnlyInsideTheAllowedFolders)
{
    const QString top = freshFolder(QStringLiteral("roots/project"));
    // An empty .git folder is enough to mark a top folder; the search does not look at what is
    // inside.
    QDir().mkpath(top + "/.git");
    QDir().mkpath(top + "/src/deep");
    const QString linked = freshFolder(QStringLiteral("roots/linked"));
    // A .git file marks a top folder as well. The answer is the folder holding that file, not the
    // project its gitdir leads to.
    write(linked + "/.git", "gitdir: ../project/.git\n");
    // A link left by an earlier run makes this call fail, which does no harm, as the old one has
    // the same target.
    QFile::link(top + "/src", home() + "/roots/src-link");
    const QString outside = QDir(qmtest::makeTempDir(QStringLiteral("outside"))).canonicalPath();
    QDir().mkpath(outside + "/.git");
    // A home folder whose name is a prefix of another's must not reach into the other.
    const QString sibling = QDir(qmtest::makeTempDir(QStringLiteral("al"))).canonicalPath();
    // Appending to the finished path gives a neighbour whose name starts with the whole of
    // sibling. A bare prefix comparison would accept it; the match has to end at a path separator.
    QDir().mkpath(sibling + "ice/repo/.git");

    EXPECT_EQ(GitReader::repositoryRoot(top + "/src/deep"), top);
    EXPECT_EQ(GitReader::repositoryRoot(linked), linked);
    EXPECT_EQ(GitReader::repositoryRoot(home() + "/roots/src-link"), top); // links resolved
    EXPECT_EQ(GitReader::repositoryRoot(outside), std::nullopt);
    EXPECT_EQ(GitReader::repositoryRoot(sibling + "ice/repo", {sibling}), std::nullopt);
    // The search goes upward only: the repositories below this folder are not found from it.
    EXPECT_EQ(GitReader::repositoryRoot(home() + "/roots"), std::nullopt);
}

// The cache asks the lambda for the time, so the test moves the clock by changing now and never
// sleeps.
TEST(GitCache, FreshForFiveSecondsAndAtMostSixteen)
{
    double now = 100;
    GitSnapshotCache cache([&] { return now; });
    GitSnapshot snap;
    snap.root = "/r";
    cache.store(snap, "/r");
    // An empty snapshot is an answer worth keeping: it records that the folder has no usable
    // repository.
    cache.store(std::nullopt, "/refused");
    now += 4.9;
    EXPECT_EQ(cache.lookup("/r"), std::optional<std::optional<GitSnapshot>>(snap));
    // The outer optional says whether an entry is cached, the inner one whether it holds a
    // snapshot. Passing a bare std::nullopt here would empty the outer one and mean "not cached".
    EXPECT_EQ(cache.lookup("/refused"), std::optional<std::optional<GitSnapshot>>(std::optional<GitSnapshot>()));
    // Brings the age to five seconds, at which an entry is already stale.
    now += 0.1;
    EXPECT_EQ(cache.lookup("/r"), std::nullopt);

    for (int i = 0; i < 16; ++i) {
        // Distinct times give the entries a definite order of age. They span 0.15 seconds, so the
        // lookups below miss or hit by eviction and not by expiry.
        now += 0.01;
        cache.store(std::nullopt, QString::number(i));
    }
    cache.store(std::nullopt, "17th");
    EXPECT_EQ(cache.size(), 16);
    EXPECT_EQ(cache.lookup("0"), std::nullopt); // the oldest went
    EXPECT_TRUE(cache.lookup("1").has_value());
}

TEST(GitRunner, DeadlineAndCancellationEndTheWholeProcessGroup)
{
    // A command whose own child keeps the output open: the run must not wait for it.
    const QStringList hang{"-c", "sleep 60 & sleep 60"};
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The token is never cancelled, which leaves the 300 ms deadline to end the run. Both sleeps
    // inherit the output pipe, so ending the shell alone would leave it open for a minute.
    EXPECT_EQ(GitReader::run("/bin/sh", hang, env, makeCancelToken(), QDeadlineTimer(300)), std::nullopt);

    const CancelToken cancel = makeCancelToken();
    // The token is captured by copy, and both copies lead to the same flag, so cancelling on this
    // thread reaches the run on the other.
    std::thread canceller([cancel] {
        std::this_thread::sleep_for(200ms);
        cancel->cancel();
    });
    EXPECT_EQ(GitReader::run("/bin/sh", hang, env, cancel, QDeadlineTimer(60000)), std::nullopt);
    // Destroying a thread that is still joinable ends the program.
    canceller.join();

    struct Case {
        const char* script;
        std::optional<QByteArray> output;
    };
    // Output counts only when the command exits with 0 and the bytes are valid UTF-8. The NUL in
    // the first script is kept, "x" is dropped because of exit code 3, and bytes 0xFF and 0xFE
    // cannot occur in UTF-8.
    for (const Case& c : {Case{"printf 'a\\0b'", QByteArray("a\0b", 3)}, Case{"printf x; exit 3", std::nullopt},
                          Case{"printf '\\377\\376'", std::nullopt}}) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(GitReader::run("/bin/sh", {"-c", c.script}, env, makeCancelToken(), QDeadlineTimer(30000)), c.output);
    }
}

TEST(GitStatusModel, ReadsAWorkingCopyAndClearsOutsideOne)
{
    if (!git)
        GTEST_SKIP() << "git is not installed";
    const QString repo = freshFolder(QStringLiteral("work/repo"));
    // The branch is named here so that the check on branchText does not depend on git's configured
    // default.
    gitIn(repo, {"init", "-q", "-b", "trunk"});
    write(repo + "/kept.txt", "1");
    write(repo + "/src/changed.c", "1");
    write(repo + "/gone.txt", "1");
    gitIn(repo, {"add", "."});
    gitIn(repo, {"commit", "-q", "-m", "first"});
    // The same length as before, so the size alone does not give the change away.
    write(repo + "/src/changed.c", "2");
    QFile::remove(repo + "/gone.txt");
    write(repo + "/new.txt", "n");
    write(repo + "/staged.txt", "s");
    gitIn(repo, {"add", "staged.txt"});
    const QString plain = freshFolder(QStringLiteral("work/plain"));

    // Declared before the model that holds a pointer to it, so it is destroyed after it.
    GitSnapshotCache cache;
    GitStatus status(GitStatus::Setup{git, GitReader::allowedRoots(), &cache});
    int rootSignals = 0;
    QObject::connect(&status, &GitStatus::rootChanged, [&] { ++rootSignals; });
    status.refresh(repo + "/src", false);
    // refresh() only starts the read; the results may be checked once isReading() turns false.
    ASSERT_TRUE(qmtest::waitUntil([&] { return !status.isReading(); }, 20s));
    EXPECT_EQ(status.root(), repo);
    EXPECT_EQ(status.branchText(), "trunk");
    EXPECT_TRUE(status.statusKnown());
    EXPECT_EQ(status.state(repo + "/src/changed.c"), GitState::modified);
    EXPECT_EQ(status.state(repo + "/src"), GitState::modified);
    EXPECT_EQ(status.state(repo + "/gone.txt"), GitState::deleted);
    EXPECT_EQ(status.state(repo + "/new.txt"), GitState::untracked);
    EXPECT_EQ(status.state(repo + "/staged.txt"), GitState::added);
    EXPECT_EQ(status.state(repo + "/kept.txt"), std::nullopt);
    // changed.c, gone.txt, new.txt and staged.txt. The mark on src is not a change of its own.
    EXPECT_EQ(status.changeCount(), 4);

    // The same folder again is skipped; forced, the file changed since is seen.
    write(repo + "/kept.txt", "2");
    status.refresh(repo + "/src", false);
    EXPECT_FALSE(status.isReading());
    status.refresh(repo + "/src", true);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !status.isReading(); }, 20s));
    EXPECT_EQ(status.state(repo + "/kept.txt"), GitState::modified);

    status.refresh(plain, false);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !status.isReading(); }, 20s));
    EXPECT_FALSE(status.isRepository());
    EXPECT_TRUE(status.states().isEmpty());
    EXPECT_EQ(status.changeCount(), 0);
    // Once when the repository was found and once when it was left. The forced read in between
    // kept the same root and gave no signal.
    EXPECT_EQ(rootSignals, 2);

    // A refused repository shows as none; so does every folder when git is missing.
    write(repo + "/.gitattributes", "* filter=x\n");
    status.refresh(repo, true);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !status.isReading(); }, 20s));
    EXPECT_FALSE(status.isRepository());
    QFile::remove(repo + "/.gitattributes");
    // The attributes file is gone again and the repository would pass, so the missing program is
    // the only ground for showing none. No read is started, hence no wait.
    GitStatus missing(GitStatus::Setup{std::nullopt, GitReader::allowedRoots(), &cache});
    missing.refresh(repo, true);
    EXPECT_FALSE(missing.isReading());
    EXPECT_FALSE(missing.isRepository());
}

TEST(GitStatusModel, AStatusGitCannotGiveIsNotShownAsClean)
{
    if (!git)
        GTEST_SKIP() << "git is not installed";
    // A repository whose index is garbage: the branch reads, the status command fails.
    const QString repo = freshFolder(QStringLiteral("broken/repo"));
    gitIn(repo, {"init", "-q", "-b", "trunk"});
    // An untracked file that a working status command would report, so the empty states below come
    // from the failure and not from an empty folder.
    write(repo + "/a.txt", "1");
    write(repo + "/.git/index", "not an index");
    GitSnapshotCache cache;
    GitStatus status(GitStatus::Setup{git, GitReader::allowedRoots(), &cache});
    status.refresh(repo, false);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !status.isReading(); }, 20s));
    EXPECT_TRUE(status.isRepository());
    // This flag is what separates "could not be read" from "nothing changed", since the states are
    // empty in both.
    EXPECT_FALSE(status.statusKnown());
    EXPECT_TRUE(status.states().isEmpty());
}
