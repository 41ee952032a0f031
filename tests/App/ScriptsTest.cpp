// The project's own scripts and build layout, checked without building anything: run.sh is run with
// a stand-in cmake and package installer that record what they were asked.
#include "App/LaunchIntent.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {
bool copyExecutable(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    return QFile::copy(from, to)
        && QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool writeExecutable(const QString& path, const QByteArray& script)
{
    return qmtest::writeFile(path, script)
        && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
} // namespace

TEST(Scripts, RunBuildsOnlyTheProgramBeforeStartingIt)
{
    const QString project = QStringLiteral(QM_PROJECT_SOURCE_DIR);
    const QString copy = qmtest::makeTempDir(QStringLiteral("project"));
    ASSERT_TRUE(copyExecutable(project + "/run.sh", copy + "/run.sh"));
    ASSERT_TRUE(copyExecutable(project + "/scripts/build.sh", copy + "/scripts/build.sh"));
    ASSERT_TRUE(writeExecutable(copy + "/scripts/install-deps.sh", "#!/bin/sh\nexit 0\n"));
    const QString log = copy + "/calls.log";
    const QString bin = qmtest::makeTempDir(QStringLiteral("bin"));
    ASSERT_TRUE(writeExecutable(bin + "/cmake", "#!/bin/sh\necho \"cmake $*\" >> '" + log.toUtf8() + "'\n"));
    // A configured build folder with the program in it.
    ASSERT_TRUE(qmtest::writeFile(copy + "/build/build.ninja", ""));
    ASSERT_TRUE(writeExecutable(copy + "/build/src/App/quillmoor",
                                "#!/bin/sh\necho \"quillmoor $*\" >> '" + log.toUtf8() + "'\n"));

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", bin + ":" + environment.value("PATH"));
    environment.remove("QM_BUILD_DIR");
    environment.remove("QM_BUILD_TARGET");
    run.setProcessEnvironment(environment);
    run.start("bash", {copy + "/run.sh", "--storage"});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    QFile calls(log);
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(calls.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join(" | ").toStdString();
    EXPECT_TRUE(lines[0].startsWith("cmake --build build"));
    EXPECT_TRUE(lines[0].endsWith("--target quillmoor")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "quillmoor --storage");
}

// Qt's QML tooling wants the module's output folder to end in its URI ("Quillmoor").
TEST(Scripts, QmlModuleBuildsIntoAFolderNamedAfterItsUri)
{
    const QFileInfo folder(QStringLiteral(QM_VIEWS_MODULE_DIR));
    EXPECT_EQ(folder.fileName(), "Quillmoor");
    QFile qmldir(folder.filePath() + "/qmldir");
    ASSERT_TRUE(qmldir.open(QIODevice::ReadOnly));
    EXPECT_TRUE(qmldir.readAll().startsWith("module Quillmoor"));
}

// The README lists the arguments the program prints for "--help".
TEST(Scripts, ReadmeNamesEveryArgumentOfTheHelp)
{
    QFile readme(QStringLiteral(QM_PROJECT_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    EXPECT_TRUE(text.contains("## What it does"));
    static const QRegularExpression flag(QStringLiteral("--[a-z]+"));
    auto it = flag.globalMatch(qm::LaunchArguments::usage());
    int flags = 0;
    while (it.hasNext()) {
        const QString name = it.next().captured();
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(text.contains("`" + name)) << "the README does not name it";
        ++flags;
    }
    EXPECT_GE(flags, 8);
}

// A newcomer reads the top of the README first: what the program is, a picture of its window that
// exists, the two set-up commands and the system they run on, all within its first 40 lines.
TEST(Scripts, ReadmeOpensWithAPictureAndTheTwoCommands)
{
    QFile readme(QStringLiteral(QM_PROJECT_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString top = QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n')).mid(0, 40).join(QLatin1Char('\n'));
    EXPECT_TRUE(top.contains("Quillmoor is a file manager"));
    EXPECT_TRUE(top.contains("./run.sh"));
    EXPECT_TRUE(top.contains("./test.sh"));
    EXPECT_TRUE(top.contains("Debian 12"));
    static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\((docs/[^)]+\\.png)\\)"));
    const auto found = picture.match(top);
    ASSERT_TRUE(found.hasMatch()) << "no picture of the window in the first 40 lines";
    EXPECT_TRUE(QFileInfo(QStringLiteral(QM_PROJECT_SOURCE_DIR "/") + found.captured(1)).isFile()) << found.captured(1).toStdString();
}

// The README's list of Debian packages is the install script's: a package added there is named here.
TEST(Scripts, ReadmeNamesEveryPackageTheInstallScriptInstalls)
{
    QFile script(QStringLiteral(QM_PROJECT_SOURCE_DIR "/scripts/install-deps.sh"));
    QFile readme(QStringLiteral(QM_PROJECT_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly) && readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // The lines between "PACKAGES=(" and the ")" that closes it; comments may hold parentheses.
    const QStringList lines = QString::fromUtf8(script.readAll()).section(QStringLiteral("PACKAGES=(\n"), 1).split(QLatin1Char('\n'));
    int packages = 0;
    for (const QString& line : lines.mid(0, lines.indexOf(QStringLiteral(")")))) {
        const QString words = line.section(QLatin1Char('#'), 0, 0);
        for (const QString& name : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            static const QRegularExpression named(QStringLiteral("[`\\s]%1[`\\s]"));
            EXPECT_TRUE(text.contains(QRegularExpression(named.pattern().arg(QRegularExpression::escape(name)))))
                << name.toStdString() << " is installed but the README does not name it";
            ++packages;
        }
    }
    EXPECT_GT(packages, 40);
}

// The texts of the window (QML and C++ strings) use the words and keys of a Linux desktop: no
// Command or Option key signs, no Finder or Quick Look, no Ctrl+[ for Back.
TEST(Scripts, TextsUseLinuxWordsAndKeys)
{
    static const QRegularExpression foreign(
        QStringLiteral("\"[^\"\\n]*(⌘|⌥|Quick Look|\\bFinder\\b|\\bCmd\\b|Ctrl\\+\\[|Ctrl\\+\\])[^\"\\n]*\""));
    QDirIterator it(QStringLiteral(QM_PROJECT_SOURCE_DIR "/src"), {"*.qml", "*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ++files;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString code = lines[i].section(QStringLiteral("//"), 0, 0);   // comments may name them
            const auto match = foreign.match(code);
            EXPECT_FALSE(match.hasMatch()) << file.fileName().toStdString() << ":" << i + 1 << ": "
                                           << match.captured().toStdString();
        }
    }
    EXPECT_GT(files, 100);
}
