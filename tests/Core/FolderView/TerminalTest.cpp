/*
 * Checks which terminal program is chosen for a folder and what it is started with, using folder
 * names that a shell would read as commands, options or broken text. The first test runs a table
 * of choices against a fake starter that only records its calls, so no process is made. The other
 * two put a small shell script in the terminal's place and start it through the system's process
 * starter. That script leaves a record file, which the test waits for and compares with the folder
 * it opened.
 */
#include "Fakes.h"

#include "Platform/NativePath.h"
#include "Platform/ProcessStarter.h"
#include "Platform/TerminalLauncher.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using foldertest::FakeStarter;
using qm::TerminalLauncher;

namespace {

// Builds a launcher that sees only what the test gives it: preferred plays the part of $TERMINAL
// and onPath the installed programs. The starter is passed by address, so it must outlive the
// launcher returned here.
TerminalLauncher launcher(FakeStarter& starter, std::optional<QString> preferred, QStringList onPath)
{
    return TerminalLauncher(TerminalLauncher::Environment{
        .preferred = [preferred] { return preferred; },
        .findExecutable = [onPath](const QString& program) {
            // The whole string must match an entry, so "xterm" gives "/opt/none/xterm". A program
            // not in the list gives a null string, which stands for not found.
            return onPath.contains(program) ? QStringLiteral("/opt/none/") + program : QString();
        },
        .starter = &starter,
    });
}

// Every file below `root` whose name is "pwned".
QStringList pwned(const QString& root)
{
    QStringList out;
    // QDir::Hidden brings in names that begin with a dot, and Subdirectories takes the search to
    // every depth, so a stray file is found wherever below root a command happened to run.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (QFileInfo(it.next()).fileName() == QLatin1String("pwned"))
            out.append(it.filePath());
    return out;
}

} // namespace

TEST(Terminal, ChoiceAndArguments)
{
    const QString base = qmtest::makeTempDir(QStringLiteral("term"));
    // All three names are valid for a folder. In a shell the semicolon would end a command and $(
    // ) would run one, while -rf looks like an option when it stands alone.
    const QString hostile = base + QStringLiteral("/a;touch pwned");
    const QString substitution = base + QStringLiteral("/$(touch pwned)");
    const QString dashed = base + QStringLiteral("/-rf");
    ASSERT_TRUE(QDir().mkpath(hostile));
    ASSERT_TRUE(QDir().mkpath(substitution));
    ASSERT_TRUE(QDir().mkpath(dashed));
    ASSERT_TRUE(qmtest::writeFile(hostile + QStringLiteral("/file.txt"), "x"));

    const struct {
        const char* title;
        std::optional<QString> preferred;
        // The order in this list means nothing, since it is only asked whether it contains a name.
        // The preference comes from the launcher: with alacritty listed before xterm, xterm is
        // still the one expected.
        QStringList onPath;
        QString path;
        QString program;       // empty: nothing started
        QStringList arguments;
        QString workingDirectory;
        // Checked even when nothing starts: a missing path still names "xterm", and with no
        // terminal found the name is the general "Terminal".
        QString name;
    } cases[] = {
        {"xterm takes the working directory", std::nullopt, {"xterm"}, hostile, "/opt/none/xterm", {}, hostile, "xterm"},
        {"a file opens its folder", std::nullopt, {"xterm"}, hostile + "/file.txt", "/opt/none/xterm", {}, hostile, "xterm"},
        {"gnome-terminal gets the folder as one argument", std::nullopt, {"gnome-terminal", "xterm"}, substitution,
         "/opt/none/gnome-terminal", {"--working-directory=" + substitution}, substitution, "gnome-terminal"},
        {"konsole", std::nullopt, {"konsole"}, hostile, "/opt/none/konsole", {"--workdir", hostile}, hostile, "konsole"},
        {"$TERMINAL first", QStringLiteral("kitty"), {"kitty", "xterm"}, hostile, "/opt/none/kitty",
         {"--directory=" + hostile}, hostile, "kitty"},
        {"a $TERMINAL command line is not read", QStringLiteral("xterm -e sh"), {"xterm -e sh", "konsole"}, hostile,
         "/opt/none/konsole", {"--workdir", hostile}, hostile, "konsole"},
        {"the alternatives link before the others", std::nullopt, {"x-terminal-emulator", "xterm"}, hostile,
         "/opt/none/x-terminal-emulator", {}, hostile, "x-terminal-emulator"},
        {"GNOME Console after the older terminals", std::nullopt, {"kgx", "foot"}, hostile, "/opt/none/kgx",
         {"--working-directory=" + hostile}, hostile, "kgx"},
        {"foot", std::nullopt, {"foot", "kitty"}, dashed, "/opt/none/foot", {"--working-directory=" + dashed}, dashed, "foot"},
        {"kitty", std::nullopt, {"kitty", "alacritty"}, dashed, "/opt/none/kitty", {"--directory=" + dashed}, dashed, "kitty"},
        {"alacritty", std::nullopt, {"alacritty"}, hostile, "/opt/none/alacritty", {"--working-directory=" + hostile},
         hostile, "alacritty"},
        {"xterm before the newer terminals", std::nullopt, {"alacritty", "xterm"}, dashed, "/opt/none/xterm", {}, dashed, "xterm"},
        {"no terminal", std::nullopt, {}, hostile, "", {}, "", "Terminal"},
        {"a missing path", std::nullopt, {"xterm"}, base + "/gone", "", {}, "", "xterm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A new starter for each case, so the count of calls below begins at zero.
        FakeStarter starter;
        TerminalLauncher terminal = launcher(starter, c.preferred, c.onPath);
        EXPECT_EQ(terminal.name(), c.name);
        EXPECT_EQ(terminal.open(c.path), !c.program.isEmpty());
        if (c.program.isEmpty()) {
            EXPECT_TRUE(starter.calls.isEmpty());
            // With no call recorded there is no calls[0] to look at.
            continue;
        }
        // ASSERT, because the lines below index the first call and an empty list would be read out
        // of bounds.
        ASSERT_EQ(starter.calls.size(), 1);
        EXPECT_EQ(starter.calls[0].program, c.program);
        EXPECT_EQ(starter.calls[0].arguments, c.arguments);
        EXPECT_EQ(starter.calls[0].workingDirectory, c.workingDirectory);
    }
}

// The real starter with a stand-in terminal that records where it started and what it was given:
// a folder named like a shell command is only ever a working directory.
TEST(Terminal, HostileFolderNamesRunNothing)
{
    // The script reports its folder with pwd and the answer is compared as text, so links in the
    // temporary path are resolved beforehand.
    const QString base = QFileInfo(qmtest::makeTempDir(QStringLiteral("realterm"))).canonicalFilePath();
    const QString bin = base + QStringLiteral("/bin");
    const QString record = base + QStringLiteral("/record");
    // Records the working directory and the number of arguments, one per line. The text goes to a
    // .tmp file that is then renamed, because the test waits only for the record to exist and must
    // not read it half written.
    ASSERT_TRUE(qmtest::writeFile(bin + QStringLiteral("/xterm"),
                                  "#!/bin/sh\nprintf '%s\\n' \"$(pwd)\" \"$#\" > \"$QM_TERMINAL_RECORD.tmp\"\n"
                                  "mv \"$QM_TERMINAL_RECORD.tmp\" \"$QM_TERMINAL_RECORD\"\n"));
    QFile::setPermissions(bin + QStringLiteral("/xterm"), QFile::ReadOwner | QFile::ExeOwner);
    // The script takes the record's path from its environment, so the path needs no quoting inside
    // the script's text.
    qputenv("QM_TERMINAL_RECORD", record.toLocal8Bit());

    for (const char* name : {"a;touch pwned", "$(touch pwned)", "`touch pwned`", "x' ; touch pwned ; '", "-rf"}) {
        SCOPED_TRACE(name);
        const QString folder = base + QStringLiteral("/work/") + QString::fromUtf8(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        // A record left by the previous name would end the wait below at once and be read as this
        // one's.
        QFile::remove(record);
        TerminalLauncher terminal(TerminalLauncher::Environment{
            .preferred = [] { return std::optional<QString>(); },
            .findExecutable = [bin](const QString& program) {
                return program == QLatin1String("xterm") ? bin + QStringLiteral("/xterm") : QString();
            },
            .starter = &qm::ProcessStarter::system(),
        });
        ASSERT_TRUE(terminal.open(folder));
        ASSERT_TRUE(qmtest::waitUntil([&] { return QFileInfo::exists(record); }, std::chrono::seconds(20)));
        QFile file(record);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The record "folder\n0\n" splits into three pieces, the last one empty, so two is the
        // least that makes both lines below readable.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], folder);
        // No arguments at all: the folder reaches xterm only as its working directory.
        EXPECT_EQ(lines[1], QStringLiteral("0"));
        // The search covers the script's folder, the opened folder and all else under base. The
        // next check adds the test's own current folder, which a command run without a change of
        // directory would have used.
        EXPECT_EQ(pwned(base), QStringList());
        EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + QStringLiteral("/pwned")));
    }
}

// A folder whose name is not UTF-8 ("d\xff"), beside the folder that name becomes through Qt's
// encoding ("d\xef\xbf\xbd"): the real starter starts the terminal in the folder itself and hands
// it the folder's own bytes; the sibling is neither used nor touched, and nothing new is made.
TEST(Terminal, AFolderNamedInBytesThatAreNotUtf8IsTheOneOpened)
{
    const QByteArray base = qm::NativePath::encode(QFileInfo(qmtest::makeTempDir(QStringLiteral("byteterm"))).canonicalFilePath());
    const QByteArray record = base + "/record";
    const QByteArray script = base + "/bin/gnome-terminal";
    // gnome-terminal is used because it is given the folder as an argument, so the bytes of both
    // the argument and the working directory can be seen. The -P makes pwd report the real folder
    // and not the text of a PWD variable.
    ASSERT_TRUE(qmtest::writeNativeFile(script, "#!/bin/sh\n{ pwd -P; printf '%s\\n' \"$1\"; } > '" + record
                                                      + ".tmp'\nmv '" + record + ".tmp' '" + record + "'\n"));
    ASSERT_EQ(::chmod(script.constData(), 0700), 0);
    const QByteArray work = base + "/work";
    const QByteArray folder = work + "/d\xff";
    const QByteArray sibling = work + "/d\xef\xbf\xbd";
    ASSERT_TRUE(qmtest::writeNativeFile(folder + "/file.txt", "f"));
    ASSERT_TRUE(qmtest::writeNativeFile(sibling + "/other.txt", "o"));

    const struct {
        const char* what;
        // A file's path must lead to the folder holding it, so both cases expect the same record.
        QByteArray opened;
    } cases[] = {{"the folder", folder}, {"a file in it", folder + "/file.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(record.constData());
        TerminalLauncher terminal(TerminalLauncher::Environment{
            .preferred = [] { return std::optional<QString>(); },
            .findExecutable = [script](const QString& program) {
                return program == QLatin1String("gnome-terminal") ? qm::NativePath::decode(script) : QString();
            },
            .starter = &qm::ProcessStarter::system(),
        });
        ASSERT_TRUE(terminal.open(qm::NativePath::decode(c.opened)));
        struct stat st;
        ASSERT_TRUE(qmtest::waitUntil([&] { return ::stat(record.constData(), &st) == 0; }, std::chrono::seconds(20)));
        EXPECT_EQ(qmtest::readFileBytes(qm::NativePath::decode(record)), folder + "\n--working-directory=" + folder + "\n");
    }
    // The names are expected in byte order, 0xef before 0xff. A third entry would mean that
    // opening had made a folder of its own.
    EXPECT_EQ(qmtest::nativeEntries(work), (QList<QByteArray>{"d\xef\xbf\xbd", "d\xff"}));
    EXPECT_EQ(qmtest::nativeEntries(sibling), QList<QByteArray>{"other.txt"});
    EXPECT_EQ(qmtest::nativeEntries(folder), QList<QByteArray>{"file.txt"});
}
