// The git state of a browsed folder: the porcelain parser and the change count, the safety check
// on fixture repositories, the child's environment, where a working copy may be found, the cache,
// the runner's deadline and cancellation, and whole reads on real repositories made here.

#include "Core/Git/GitReader.h"
#include "Core/Git/GitSafety.h"
#include "Core/Git/GitStatus.h"

#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// Looked up once for the whole program. It is empty where git is not installed, so a test that
// starts git must skip first, before *git is used.
const std::optional<QString> git = GitReader::findExecutable();

// Links are resolved, because the roots that the reader reports are resolved too and are compared
// with these paths as text.
QString home() { return QDir(QDir::homePath()).canonicalPath(); }

// Returns an empty folder below the home folder, deleting whatever stood there. The name must not
// be empty, or the home folder itself would be removed.
QString freshFolder(const QString& name)
{
    const QString path = home() + QLatin1Char('/') + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// An ASSERT in a helper returns from the helper only: the test is marked as failed but carries on
// after the call. The same holds for the helpers below.
void write(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(qmtest::writeFile(path, bytes)) << path.toStdString();
}

// Runs git in `folder` with a throwaway identity; the test's own environment is a sandbox.
void gitIn(const QString& folder, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    // Starts from the test's own environment and sets the four identity variables, since git will
    // not commit without a name and an address. The checks for the exit code make a broken fixture
    // show up here and not in a later comparison.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("t"));
    env.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("t@example.invalid"));
    env.insert(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("t"));
    env.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("t@example.invalid"));
    p.setProcessEnvironment(env);
    p.start(*git, args);
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << args.join(' ').toStdString() << p.readAllStandardError().toStdString();
}

// Dates a file back, so that git must read it again (and run its filters) to know it unchanged.
void setModified(const QString& path, const QDateTime& when)
{
    // utimensat takes the access time first and the modification time second. Both get the same
    // whole second.
    const timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

using States = QHash<QString, GitState>;

} // namespace

TEST(GitParse, RecordsGiveStatesAndMarkTheFoldersAbove)
{
    const QString r = QStringLiteral("/w/repo");
    struct Case {
        const char* name;
        // Holds NUL bytes between the records, so each row gives the length as well; without it
        // the array would end at the first NUL.
        QByteArray porcelain;
        // Holds the reported paths and also the marks on the folders above them, up to but not
        // including the repository's root.
        States states;
        // Counts reported paths and not marks: src/a/b.c puts three entries in the states and
        // still counts as one change.
        int count;
    };
    // A record is an index letter, a work-tree letter, a space and a path, ended by NUL; a rename
    // or copy is followed by its old path as a separate piece, which must not be taken for a
    // record. With two letters set, MD counts as deleted but AM stays added. A folder git reported
    // itself keeps its state: d stays untracked although the changed d/e/f below it would mark it
    // as modified.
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
        EXPECT_EQ(GitReader::reportedCount(states), c.count);
    }
}

TEST(GitSafetyCheck, ConfigKeysThatCanStartProgramsAreRefused)
{
    struct Case {
        const char* name;
        QByteArray listing; // as `git config --list -z` gives it
        bool refused;
    };
    // Makes one record of the listing: key, line feed, value, NUL.
    const auto entry = [](const char* key, const char* value) { return QByteArray(key) + '\n' + value + '\0'; };
    // Keys that must pass, among them an include and one with no value. The first rows below add a
    // bad entry after these, so a check that stopped early would miss it.
    const QByteArray plain = entry("core.repositoryformatversion", "0") + entry("core.bare", "false") +
                             QByteArray("core.logallrefupdates\0", 22) + entry("remote.origin.url", "https://x/y") +
                             entry("branch.main.merge", "refs/heads/main") + entry("commit.cleanup", "scissors") +
                             entry("include.path", "harmless.inc") + entry("user.name", "A. N. Other");
    // A key is judged by its name: filter.lfs.required is refused although its value starts
    // nothing. The unknown keys near the end are refused for how they end, in program, helper or
    // cmd, so that a setting nobody listed does not slip through, and a key with nothing after its
    // section is refused as malformed.
    const QList<Case> cases = {
        {"plain keys, an include and a key without value", plain, false},
        {"filter", plain + entry("filter.Evil.clean", "x"), true},
        {"any filter key", entry("filter.lfs.required", "true"), true},
        {"fsmonitor", entry("core.fsmonitor", "/tmp/x"), true},
        {"hooks path", entry("core.hookspath", "hooks"), true},
        {"ssh command", entry("core.sshcommand", "x"), true},
        {"pager", entry("core.pager", "less"), true},
        {"per-command pager", entry("pager.status", "x"), true},
        {"editor", entry("core.editor", "vi"), true},
        {"sequence editor", entry("sequence.editor", "vi"), true},
        {"ask pass", entry("core.askpass", "x"), true},
        {"git proxy", entry("core.gitproxy", "x"), true},
        {"credential helper", entry("credential.helper", "store"), true},
        {"credential helper per site", entry("credential.https://x.helper", "store"), true},
        {"gpg program", entry("gpg.ssh.program", "x"), true},
        {"textconv", entry("diff.evil.textconv", "cat"), true},
        {"diff command", entry("diff.evil.command", "x"), true},
        {"external diff", entry("diff.external", "x"), true},
        {"merge driver", entry("merge.evil.driver", "x"), true},
        {"upload pack", entry("remote.origin.uploadpack", "x"), true},
        {"receive pack", entry("remote.origin.receivepack", "x"), true},
        {"remote helper", entry("remote.origin.vcs", "x"), true},
        {"promisor remote", entry("remote.origin.promisor", "true"), true},
        {"pack-objects hook", entry("uploadpack.packobjectshook", "x"), true},
        {"alternate refs command", entry("core.alternaterefscommand", "x"), true},
        {"shell alias", entry("alias.st", "!sh -c x"), true},
        {"submodule update command", entry("submodule.m.update", " !x"), true},
        {"an unknown key naming a program", entry("future.somethingprogram", "x"), true},
        {"an unknown helper key", entry("future.thing.helper", "x"), true},
        {"an unknown cmd key", entry("tool.x.cmd", "x"), true},
        {"a key with no name", QByteArray("core\0", 5), true},
        {"a key ending in a dot", entry("core.", "x"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GitSafety::configProblem(c.listing).has_value(), c.refused) << GitSafety::configProblem(c.listing)->toStdString();
    }
}

TEST(GitSafetyCheck, FindsTheRepositoryGitWouldUseAndRefusesAnEmptyOne)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, QByteArray>> files; // relative to the top folder
        QString gitDir;                              // relative to the top folder; empty: refused
    };
    // A HEAD file is enough for a folder to count as a repository here, while a folder holding
    // just .keep is not one. A gitdir path is taken relative to the folder holding the .git file,
    // after the spaces and the CR around it are removed.
    const QList<Case> cases = {
        {"a .git folder", {{".git/HEAD", "ref: refs/heads/main\n"}}, ".git"},
        {"no .git", {{"README", "x"}}, {}},
        {"an empty .git folder (git would walk on to the folder above)", {{".git/.keep", ""}}, {}},
        {".git file", {{".git", "gitdir: ../elsewhere/g\n"}, {"../elsewhere/g/HEAD", "x"}}, "../elsewhere/g"},
        {".git file, spaces and CR", {{".git", "gitdir:  ../elsewhere2/g \r\n"}, {"../elsewhere2/g/HEAD", "x"}},
         "../elsewhere2/g"},
        {".git file to an empty folder", {{".git", "gitdir: ../elsewhere3/g\n"}, {"../elsewhere3/g/.keep", ""}}, {}},
        {".git file without gitdir", {{".git", "nothing\n"}}, {}},
        {"empty gitdir", {{".git", "gitdir:   \n"}}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra level named top keeps paths such as ../elsewhere inside the case's own
        // numbered folder.
        const QString root = freshFolder(QStringLiteral("locate/%1/top").arg(n++));
        for (const auto& [path, bytes] : c.files)
            write(root + QLatin1Char('/') + path, bytes);
        const GitSafety::Location where = GitSafety::locate(root);
        EXPECT_EQ(where.problem.has_value(), c.gitDir.isEmpty());
        if (!c.gitDir.isEmpty()) {
            // The expected path is written with its dots, so top/../elsewhere/g must be folded to
            // elsewhere/g before the texts can match.
            EXPECT_EQ(where.gitDir, QDir::cleanPath(root + QLatin1Char('/') + c.gitDir));
        }
    }
}

TEST(GitSafetyCheck, EveryAttributesFileGitWouldConsultIsChecked)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, QByteArray>> files; // relative to the top folder
        std::optional<QByteArray> tracked;           // `ls-files -z` output; nothing: the command fails
        bool refused;
    };
    // One byte over the limit and made of nothing but comment signs, so its size alone is the
    // reason for the refusal.
    const QByteArray big(int(GitSafety::maxFileBytes) + 1, '#');
    // With these two files tracked, the folders to look in are the top, sub and sub/deep.
    const QByteArray files("a.txt\0sub/deep/b.txt\0", 21);
    // The text is searched without regard to case or comments, so a filter named in a comment
    // refuses as well, while -filter and !filter switch it off and pass. An attributes file that
    // is tracked but missing from the folder refuses, since what git would read cannot be seen
    // there. Without a list of tracked files only the top folder's file can be checked, so the
    // same file in sub passes.
    const QList<Case> cases = {
        {"plain attributes", {{".gitattributes", "*.png binary\n*.c diff=cpp -filter !filter\n"}}, files, false},
        {"top attributes, even in a comment", {{".gitattributes", "# * filter=x\n"}}, files, true},
        {"top attributes with nothing tracked", {{".gitattributes", "* FILTER=x\n"}}, QByteArray(), true},
        {"a bare filter sets it", {{".gitattributes", "*.bin\tfilter\n"}}, files, true},
        {"in a macro", {{".gitattributes", "[attr]evil filter=x\n"}}, files, true},
        {"a subfolder holding tracked paths", {{"sub/.gitattributes", "* filter=x\n"}}, files, true},
        {"a deeper subfolder", {{"sub/deep/.gitattributes", "x filter=y\n"}}, files, true},
        {"a folder holding only untracked files", {{"other/.gitattributes", "* filter=x\n"}}, files, false},
        {"tracked but missing from the working tree", {}, QByteArray("sub/.gitattributes\0", 19), true},
        {"oversized", {{"sub/.gitattributes", big}}, files, true},
        {"info attributes", {{".git/info/attributes", "* filter=x\n"}}, files, true},
        {"the common folder's info attributes",
         {{".git/commondir", "../common\n"}, {"common/info/attributes", "* filter=x\n"}}, files, true},
        {"unreadable index: the top folder still checked", {{".gitattributes", "* filter=x\n"}}, std::nullopt, true},
        {"unreadable index, clean top", {{"sub/.gitattributes", "* filter=x\n"}}, std::nullopt, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = freshFolder(QStringLiteral("attributes/%1").arg(n++));
        write(root + "/.git/HEAD", "ref: refs/heads/main\n");
        for (const auto& [path, bytes] : c.files)
            write(root + QLatin1Char('/') + path, bytes);
        // Stands in for git. The configuration it lists is harmless, so a refusal in this table
        // can come only from the attributes; every other command gets the row's list of tracked
        // files.
        const GitSafety::Runner git = [&](const QStringList& args) -> std::optional<QByteArray> {
            if (args.contains("config"))
                return QByteArray("core.bare\nfalse\0", 16);
            return c.tracked;
        };
        const std::optional<QString> problem = GitSafety::problem(root, root + "/.git", git);
        EXPECT_EQ(problem.has_value(), c.refused) << problem.value_or("").toStdString();
    }
    // A link in place of an attributes file is refused, not followed.
    const QString root = freshFolder(QStringLiteral("attributes/link"));
    write(root + "/.git/HEAD", "x");
    // The link's target is empty and would pass if it were read, so the refusal below is for the
    // link itself. It lies in sub, which is looked at because sub/deep/b.txt is tracked.
    write(root + "/target", "");
    QDir().mkpath(root + "/sub");
    ASSERT_TRUE(QFile::link(root + "/target", root + "/sub/.gitattributes"));
    const GitSafety::Runner git = [&](const QStringList& args) -> std::optional<QByteArray> {
        return args.contains("config") ? QByteArray() : files;
    };
    EXPECT_TRUE(GitSafety::problem(root, root + "/.git", git).has_value());
    // A configuration git cannot list refuses.
    EXPECT_TRUE(GitSafety::problem(root, root + "/.git", [](const QStringList&) { return std::nullopt; }).has_value());
}

TEST(GitSafetyCheck, ChildEnvironmentHoldsOnlyTheAllowListAndTheForcedValues)
{
    // HOME and LANG may pass. GIT_DIR must be replaced, and the last two must disappear: one would
    // hand git extra configuration, the other would load a library into it.
    QProcessEnvironment from;
    from.insert("HOME", "/home/u");
    from.insert("LANG", "C.UTF-8");
    from.insert("GIT_DIR", "/elsewhere");
    from.insert("GIT_CONFIG_PARAMETERS", "'core.fsmonitor=evil'");
    from.insert("LD_PRELOAD", "/x.so");
    const QProcessEnvironment env = GitSafety::environment(from, "/home/u/work/repo", "/home/u/work/repo/.git");
    QStringList keys = env.keys();
    keys.sort();
    // Compares the full list, so a variable let through by mistake fails the test as surely as one
    // that is missing. The keys are sorted because the comparison depends on order.
    EXPECT_EQ(keys, (QStringList{"GIT_ATTR_NOSYSTEM", "GIT_CEILING_DIRECTORIES", "GIT_CONFIG_GLOBAL", "GIT_CONFIG_NOSYSTEM",
                                 "GIT_CONFIG_SYSTEM", "GIT_DIR", "GIT_NO_LAZY_FETCH", "GIT_OPTIONAL_LOCKS", "GIT_PAGER",
                                 "GIT_TERMINAL_PROMPT", "GIT_WORK_TREE", "HOME", "LANG", "PATH"}));
    EXPECT_EQ(env.value("PATH"), "/usr/bin:/bin:/usr/sbin:/sbin");
    EXPECT_EQ(env.value("GIT_CONFIG_GLOBAL"), "/dev/null");
    // The folder given as an argument wins over the parent's "/elsewhere".
    EXPECT_EQ(env.value("GIT_DIR"), "/home/u/work/repo/.git");
    EXPECT_EQ(env.value("GIT_WORK_TREE"), "/home/u/work/repo");
    // The folder above the working copy, which stops git from searching upwards for another
    // repository.
    EXPECT_EQ(env.value("GIT_CEILING_DIRECTORIES"), "/home/u/work");
    // Counts the single strings, so adding or removing an option means changing this number too.
    EXPECT_EQ(GitSafety::leadingOptions().size(), 32);
}

// Hostile repositories, each armed (plain git does run its program: the marker appears), then read
// as the folder list reads them: nothing runs and no badges show.
TEST(GitHostileRepositories, NothingTheyNameRuns)
{
    if (!git)
        GTEST_SKIP() << "git is not installed";
    // The markers lie outside the repositories, so they neither show up in git's own status nor
    // vanish when a fixture folder is cleared.
    const QString markers = qmtest::makeTempDir(QStringLiteral("markers"));
    struct Case {
        const char* name;
        // Makes the hostile repository under `top` (already a committed repository holding a.txt);
        // returns the folder to browse.
        std::function<QString(const QString& top, const QByteArray& marker)> make;
        // Mostly status, which runs filters and the monitor command; a textconv runs only when a
        // diff is shown.
        QStringList arm;    // plain git arguments, run in the browsed folder, that start the program
        // Most rows expect "config:" even though they also write an attributes file naming a
        // filter, so the configuration has to be the first thing reported.
        const char* reason; // the start of the refusal
    };
    // The marker's path is quoted for the shell git hands the command to: the sandbox lies under
    // TMPDIR, which may hold spaces.
    const auto filterConfig = [](const QByteArray& marker) {
        // A clean filter is run when git reads a working file to compare it with the index, so
        // this one leaves its marker as soon as a file with the filter attribute is read again.
        return "[filter \"evil\"]\n\tclean = touch '" + marker + "'\n";
    };
    const auto append = [](const QString& path, const QByteArray& bytes) {
        // Appends, because git init has already written settings to this file that the repository
        // needs.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(bytes);
    };
    const QList<Case> cases = {
        {"two section headers on one line",
         [&](const QString& top, const QByteArray& marker) {
             // Git accepts both headers on one line. Code that looked for one header per line
             // would see the user section and miss the include.
             append(top + "/.git/config", "[user] [include] path = evil.inc\n");
             // An include's relative path starts from the folder of the file that names it, here
             // .git.
             write(top + "/.git/evil.inc", filterConfig(marker));
             write(top + "/.gitattributes", "* filter=evil\n");
             return top;
         },
         {"status"}, "config:"},
        {"headers split by a lone CR",
         [&](const QString& top, const QByteArray& marker) {
             // Git treats the lone CR as white space, so the filter section counts although the
             // text has no line feed before it.
             append(top + "/.git/config", "[user]\r[filter \"evil\"]\r\tclean = touch '" + marker + "'\n");
             write(top + "/.gitattributes", "* filter=evil\n");
             return top;
         },
         {"status"}, "config:"},
        {"includeIf to an evil file",
         [&](const QString& top, const QByteArray& marker) {
             // The pattern matches any repository's folder, so the condition always holds.
             append(top + "/.git/config", "[includeIf \"gitdir:**\"]\n\tpath = evil.inc\n");
             write(top + "/.git/evil.inc", filterConfig(marker));
             write(top + "/.git/info/attributes", "* filter=evil\n");
             return top;
         },
         {"status"}, "config:"},
        {"includeIf hasconfig, by absolute path",
         [&](const QString& top, const QByteArray& marker) {
             // This include applies only if some remote's url matches the pattern, which is why a
             // remote is written first. Nothing is fetched from it. The included file is named by
             // a full path and lies beside the repository, not in it.
             append(top + "/.git/config", "[remote \"o\"]\n\turl = https://example.invalid/r\n"
                                          "[includeIf \"hasconfig:remote.*.url:https://**\"]\n\tpath = " +
                                              QFile::encodeName(top) + "/../evil.inc\n");
             write(top + "/../evil.inc", filterConfig(marker));
             write(top + "/.gitattributes", "* filter=evil\n");
             return top;
         },
         {"status"}, "config:"},
        {"fsmonitor",
         [&](const QString& top, const QByteArray& marker) {
             // The marker is made first and the command then fails, so git gets no usable answer
             // from it.
             append(top + "/.git/config", "[core]\n\tfsmonitor = touch '" + marker + "'; false\n");
             return top;
         },
         {"status"}, "config:"},
        {"textconv",
         [&](const QString& top, const QByteArray& marker) {
             // Git adds the file's path to the end of the command, so the closing cat prints the
             // file and the diff can go on.
             append(top + "/.git/config", "[diff \"evil\"]\n\ttextconv = touch '" + marker + "'; cat\n");
             write(top + "/.gitattributes", "* diff=evil\n");
             // Without a change there would be no diff, and the textconv would not be called.
             write(top + "/a.txt", "changed\n");
             return top;
         },
         {"diff"}, "config:"},
        {"filter in a subfolder's attributes",
         [&](const QString& top, const QByteArray& marker) {
             append(top + "/.git/config", filterConfig(marker));
             write(top + "/sub/.gitattributes", "* filter=evil\n");
             write(top + "/sub/b.txt", "b\n");
             gitIn(top, {"add", "sub/b.txt"});
             gitIn(top, {"commit", "-q", "-m", "b"});
             setModified(top + "/sub/b.txt", QDateTime::fromSecsSinceEpoch(1'000'000'000));
             // Browsing starts below the repository, so the root has to be found by climbing from
             // sub to top.
             return top + "/sub";
         },
         {"status"}, "config:"},
        {"an empty .git folder inside a hostile repository",
         [&](const QString& top, const QByteArray& marker) {
             append(top + "/.git/config", filterConfig(marker));
             write(top + "/.gitattributes", "* filter=evil\n");
             write(top + "/inner/c.txt", "c\n");
             gitIn(top, {"add", "inner/c.txt"});
             gitIn(top, {"commit", "-q", "-m", "c"});
             setModified(top + "/inner/c.txt", QDateTime::fromSecsSinceEpoch(1'000'000'000));
             // Made after the commit. Git passes over an empty .git folder and uses the repository
             // above with its filter; the reader must stop at inner and report that there is no
             // repository.
             QDir().mkpath(top + "/inner/.git");
             return top + "/inner";
         },
         {"status"}, "no repository"},
        {"a .git file naming a hostile repository elsewhere",
         [&](const QString& top, const QByteArray& marker) {
             append(top + "/.git/config", filterConfig(marker));
             write(top + "/.git/info/attributes", "* filter=evil\n");
             // A second working copy beside top with no repository of its own. Its .git file leads
             // into top's, so the settings that apply come from outside the browsed folder.
             // freshFolder cleared only top, so this one is removed here.
             const QString front = top + "-front";
             QDir(front).removeRecursively();
             write(front + "/.git", "gitdir: " + QFile::encodeName(top) + "/.git\n");
             write(front + "/a.txt", "hi\n");
             setModified(front + "/a.txt", QDateTime::fromSecsSinceEpoch(1'000'000'000));
             return front;
         },
         {"status"}, "config:"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString top = freshFolder(QStringLiteral("hostile/%1/top").arg(n));
        // The same n serves for the folder and the marker and goes up only here, so case 3 has
        // hostile/3 and marker-3.
        const QByteArray marker = QFile::encodeName(markers + QStringLiteral("/marker-%1").arg(n++));
        // The first commit is made while the repository is still plain; the row's settings are
        // added afterwards by make.
        gitIn(top, {"init", "-q"});
        write(top + "/a.txt", "hi\n");
        gitIn(top, {"add", "a.txt"});
        gitIn(top, {"commit", "-q", "-m", "a"});
        setModified(top + "/a.txt", QDateTime::fromSecsSinceEpoch(1'000'000'000)); // git must read it again
        const QString folder = c.make(top, marker);

        // Runs git with the test's own environment and no checks. Its exit code is not looked at,
        // since a marker is all that is wanted and some commands fail by design.
        QProcess plain;
        plain.setWorkingDirectory(folder);
        plain.start(*git, c.arm);
        ASSERT_TRUE(plain.waitForFinished(30000));
        ASSERT_TRUE(QFile::exists(marker)) << "the fixture does not start its program";
        // From here on, a marker can only mean that the checks or the read below started the
        // program.
        QFile::remove(marker);

        const std::optional<QString> root = GitReader::repositoryRoot(folder);
        // Finding the root does not judge the repository, so a root is expected even for those
        // that are refused.
        ASSERT_TRUE(root.has_value());
        const GitSafety::Location where = GitSafety::locate(*root);
        // Two stages: locate looks at the files without starting git, and only when it finds a
        // repository is git asked for the configuration, with the folder that locate returned.
        std::optional<QString> reason = where.problem;
        if (!reason) {
            const QProcessEnvironment env = GitSafety::environment(QProcessEnvironment::systemEnvironment(), *root, where.gitDir);
            reason = GitSafety::problem(*root, where.gitDir, [&](const QStringList& args) {
                // Asks for raw bytes, as file names in a listing need not be UTF-8; the GitRunner
                // test shows such output being turned away without this argument.
                return GitReader::run(*git, QStringList{"-C", *root} + args, env, makeCancelToken(), QDeadlineTimer(30000),
                                      GitReader::Output::bytes);
            });
        }
        ASSERT_TRUE(reason.has_value());
        // Only the start is compared, as the rest may depend on the key or path found.
        EXPECT_TRUE(reason->startsWith(QLatin1String(c.reason))) << reason->toStdString();

        // A cache for this case alone, so no answer can come from an earlier read.
        GitSnapshotCache cache;
        GitStatus status(GitStatus::Setup{git, GitReader::allowedRoots(), &cache});
        status.refresh(folder, true);
        // The read goes on in the background, so the results count only once isReading is false
        // again.
        ASSERT_TRUE(qmtest::waitUntil([&] { return !status.isReading(); }, 20s));
        EXPECT_FALSE(status.isRepository());
        // The marker was last removed before the checks, so this covers them as well as the read
        // through GitStatus.
        EXPECT_FALSE(QFile::exists(marker));
    }
}

TEST(GitRepositoryRoot, FoundOnlyInsideTheAllowedFolders)
{
    const QString top = freshFolder(QStringLiteral("roots/project"));
    // An empty .git folder is enough for this test: repositoryRoot goes by the entry being there
    // and leaves its contents to GitSafety.
    QDir().mkpath(top + "/.git");
    QDir().mkpath(top + "/src/deep");
    const QString linked = freshFolder(QStringLiteral("roots/linked"));
    write(linked + "/.git", "gitdir: ../project/.git\n");
    QFile::link(top + "/src", home() + "/roots/src-link");
    const QString outside = QDir(qmtest::makeTempDir(QStringLiteral("outside"))).canonicalPath();
    QDir().mkpath(outside + "/.git");
    // A home folder whose name is a prefix of another's must not reach into the other.
    const QString sibling = QDir(qmtest::makeTempDir(QStringLiteral("al"))).canonicalPath();
    // The folder's path starts with the same text as sibling but is not below it, so the
    // comparison must go by whole path parts.
    QDir().mkpath(sibling + "ice/repo/.git");

    EXPECT_EQ(GitReader::repositoryRoot(top + "/src/deep"), top);
    EXPECT_EQ(GitReader::repositoryRoot(linked), linked);
    EXPECT_EQ(GitReader::repositoryRoot(home() + "/roots/src-link"), top); // links resolved
    EXPECT_EQ(GitReader::repositoryRoot(outside), std::nullopt);
    EXPECT_EQ(GitReader::repositoryRoot(sibling + "ice/repo", {sibling}), std::nullopt);
    // Neither this folder nor the home folder above it holds a .git, so the climb ends with
    // nothing.
    EXPECT_EQ(GitReader::repositoryRoot(home() + "/roots"), std::nullopt);

    // A working copy on a removable drive, mounted below one of the media roots.
    const QString media = QDir(qmtest::makeTempDir(QStringLiteral("media"))).canonicalPath() + "/al";
    QDir().mkpath(media + "/stick/proj/.git");
    QDir().mkpath(media + "/stick/proj/src");
    EXPECT_EQ(GitReader::repositoryRoot(media + "/stick/proj/src", {home(), media}), media + "/stick/proj");
    // Cutting the last letter leaves ".../a", which is the start of ".../al" as text but no folder
    // above the drive.
    EXPECT_EQ(GitReader::repositoryRoot(media + "/stick/proj/src", {home(), media.chopped(1)}), std::nullopt);
    // The variable may be unset, for example in a build container, and then there is no name to
    // look for.
    const QString user = qEnvironmentVariable("USER");
    if (!user.isEmpty()) {
        EXPECT_TRUE(GitReader::allowedRoots().contains("/media/" + user));
    }
}

TEST(GitReaderCache, ARefusedRepositoryIsAnsweredFromTheCacheForFiveSeconds)
{
    if (!git)
        GTEST_SKIP() << "git is not installed";
    const QString repo = freshFolder(QStringLiteral("refused/repo"));
    gitIn(repo, {"init", "-q", "-b", "trunk"});
    // A filter in the top attributes file is enough for a refusal, whether or not the
    // configuration defines it.
    write(repo + "/.gitattributes", "* filter=x\n");
    // The cache reads this variable through the reference its clock captured, so adding to it
    // moves the time without waiting.
    double now = 50;
    GitSnapshotCache cache([&] { return now; });
    EXPECT_EQ(GitReader::load(repo, *git, cache, makeCancelToken()), std::nullopt);
    // The refusal is stored like a snapshot, which spares checking the repository again at every
    // look.
    EXPECT_EQ(cache.size(), 1);
    // Made safe since: within five seconds the refusal stands (the check is not run again)...
    QFile::remove(repo + "/.gitattributes");
    // An age of 4.9 is still fresh. The next step brings it to 5, which is not: an entry must be
    // younger than five seconds.
    now += 4.9;
    EXPECT_EQ(GitReader::load(repo, *git, cache, makeCancelToken()), std::nullopt);
    // ...and after them the repository is checked again and read.
    now += 0.1;
    const std::optional<GitSnapshot> read = GitReader::load(repo, *git, cache, makeCancelToken());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->root, repo);
}

TEST(GitCache, FreshForFiveSecondsAndAtMostSixteen)
{
    double now = 100;
    GitSnapshotCache cache([&] { return now; });
    GitSnapshot snap;
    snap.root = "/r";
    cache.store(snap, "/r");
    cache.store(std::nullopt, "/refused");
    now += 4.9;
    // Two optionals, one in the other. An empty outer one means nothing is cached; an empty inner
    // one means the folder is known to have no snapshot. The types are spelled out so that the two
    // cannot be confused.
    EXPECT_EQ(cache.lookup("/r"), std::optional<std::optional<GitSnapshot>>(snap));
    EXPECT_EQ(cache.lookup("/refused"), std::optional<std::optional<GitSnapshot>>(std::optional<GitSnapshot>()));
    now += 0.1;
    EXPECT_EQ(cache.lookup("/r"), std::nullopt);

    for (int i = 0; i < 16; ++i) {
        // Small steps give the entries different ages, so it is clear which is the oldest.
        // Together they take 0.16 seconds, so "0" below is lost to the limit of sixteen and not to
        // its age.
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
    EXPECT_EQ(GitReader::run("/bin/sh", hang, env, makeCancelToken(), QDeadlineTimer(300)), std::nullopt);

    // Cancelled once the command is under way (it has left its mark), not before it starts.
    const QString mark = qmtest::makeTempDir(QStringLiteral("runner")) + QStringLiteral("/started");
    const CancelToken cancel = makeCancelToken();
    // The token and the path are captured by value; the copy still refers to the same cancellation
    // that the run below watches.
    std::thread canceller([cancel, mark] {
        while (!QFile::exists(mark))
            std::this_thread::yield();
        cancel->cancel();
    });
    // The first argument after the script becomes $0 in sh -c, so the path reaches touch without
    // being quoted into the script.
    const QStringList started{"-c", "touch \"$0\"; sleep 60 & sleep 60", mark};
    // The deadline is a minute away, so it is the cancellation that is meant to end this run.
    EXPECT_EQ(GitReader::run("/bin/sh", started, env, cancel, QDeadlineTimer(60000)), std::nullopt);
    canceller.join();

    struct Case {
        const char* script;
        std::optional<QByteArray> output;
    };
    // A NUL inside the output is kept, output before a failing exit is thrown away, and bytes that
    // are not UTF-8 count as a failure.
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
    // The branch is named so that the text expected below does not depend on git's own default.
    gitIn(repo, {"init", "-q", "-b", "trunk"});
    write(repo + "/kept.txt", "1");
    write(repo + "/src/changed.c", "1");
    write(repo + "/gone.txt", "1");
    gitIn(repo, {"add", "."});
    gitIn(repo, {"commit", "-q", "-m", "first"});
    write(repo + "/src/changed.c", "2");
    QFile::remove(repo + "/gone.txt");
    write(repo + "/new.txt", "n");
    write(repo + "/staged.txt", "s");
    // The working copy now has one change of each kind: changed.c modified, gone.txt deleted,
    // new.txt untracked and staged.txt added. kept.txt stays as committed.
    gitIn(repo, {"add", "staged.txt"});
    const QString plain = freshFolder(QStringLiteral("work/plain"));

    GitSnapshotCache cache;
    GitStatus status(GitStatus::Setup{git, GitReader::allowedRoots(), &cache});
    int rootSignals = 0;
    QObject::connect(&status, &GitStatus::rootChanged, [&] { ++rootSignals; });
    // Opened from the subfolder, yet the states below cover the whole working copy, gone.txt at
    // the top included.
    status.refresh(repo + "/src", false);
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
    // Four files. The mark on src is a state but not a change.
    EXPECT_EQ(status.changeCount(), 4);

    // The same folder again is skipped; forced, the file changed since is seen.
    write(repo + "/kept.txt", "2");
    status.refresh(repo + "/src", false);
    // Checked without a wait: an unforced call for the same folder must not even start a read.
    EXPECT_FALSE(status.isReading());
    // Forcing has to get past both that skip and the snapshot the first read may have left in the
    // cache, or kept.txt would still look unchanged.
    status.refresh(repo + "/src", true);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !status.isReading(); }, 20s));
    EXPECT_EQ(status.state(repo + "/kept.txt"), GitState::modified);

    status.refresh(plain, false);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !status.isReading(); }, 20s));
    EXPECT_FALSE(status.isRepository());
    EXPECT_TRUE(status.states().isEmpty());
    EXPECT_EQ(status.changeCount(), 0);
    // One signal on entering the working copy and one on leaving it. The forced read of the same
    // root adds none.
    EXPECT_EQ(rootSignals, 2);

    // A refused repository shows as none; so does every folder when git is missing.
    write(repo + "/.gitattributes", "* filter=x\n");
    status.refresh(repo, true);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !status.isReading(); }, 20s));
    EXPECT_FALSE(status.isRepository());
    QFile::remove(repo + "/.gitattributes");
    GitStatus missing(GitStatus::Setup{std::nullopt, GitReader::allowedRoots(), &cache});
    missing.refresh(repo, true);
    // With no git to run, no background read begins, so the answer stands at once.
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
    // An untracked file that a working status would report, so the empty states below cannot pass
    // for an honest answer.
    write(repo + "/a.txt", "1");
    // The branch name comes from HEAD and not from the index, so it can still be read.
    write(repo + "/.git/index", "not an index");
    GitSnapshotCache cache;
    GitStatus status(GitStatus::Setup{git, GitReader::allowedRoots(), &cache});
    status.refresh(repo, false);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !status.isReading(); }, 20s));
    EXPECT_TRUE(status.isRepository());
    // Empty states alone would look the same as a working copy without changes; this flag is what
    // tells the two apart.
    EXPECT_FALSE(status.statusKnown());
    EXPECT_TRUE(status.states().isEmpty());
}
