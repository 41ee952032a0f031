// Paths of this program's own wiring for the git, terminal and last-used features: the row menu's
// relative path measured from the root the git model read, and the dashboard's last-used dates
// coming from the program's store through the index's source coordinator.

#include "App/FolderViewWiring.h"
#include "App/IndexWiring.h"
#include "Core/Dashboard/DashboardHandOff.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/Git/GitReader.h"
#include "Core/Git/GitStatus.h"
#include "Core/Settings/RuntimeEnvironment.h"
#include "Core/Sources/LastUsedStore.h"
#include "Platform/PropertyList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>

using namespace qm;
using namespace std::chrono_literals;

TEST(ProgramPaths, RelativePathsUseTheGitModelsRoot)
{
    const std::optional<QString> git = GitReader::findExecutable();
    if (!git)
        GTEST_SKIP() << "git is not installed";
    const QString repo = QDir(QDir::homePath()).canonicalPath() + QStringLiteral("/paths/repo");
    QDir().mkpath(repo + QStringLiteral("/src/ui"));
    QProcess init;
    init.start(*git, {QStringLiteral("init"), QStringLiteral("-q"), repo});
    ASSERT_TRUE(init.waitForFinished(30000));
    ASSERT_EQ(init.exitCode(), 0);

    FolderViewServices services;
    wireFolderViewServices(services);
    ASSERT_TRUE(bool(services.gitRoot));
    // The program's browser (made by an earlier test) may ask for its own folder meanwhile: the
    // model answers the last request, so ask again until it holds ours.
    GitStatus& status = GitStatus::shared();
    const QString shown = repo + QStringLiteral("/src/ui");
    status.refresh(shown, true);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        if (!status.isReading() && status.root() != repo)
            status.refresh(shown, true);
        return !status.isReading() && status.root() == repo;
    }, 20s));
    EXPECT_EQ(services.gitRoot(shown), std::optional<QString>(repo));

    // Outside a working copy the model has no root, and the menu does not look for one itself.
    const QString plain = QDir(QDir::homePath()).canonicalPath() + QStringLiteral("/paths/plain");
    QDir().mkpath(plain);
    status.refresh(plain, false);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !status.isReading() && !status.isRepository(); }, 20s));
    EXPECT_EQ(services.gitRoot(plain), std::nullopt);
}

TEST(ProgramPaths, LastUsedDatesReachTheDashboardInputs)
{
    const QString dir = QFileInfo(qmtest::makeTempDir(QStringLiteral("large"))).canonicalFilePath();
    const QString big = dir + QStringLiteral("/old-film.mkv");
    ASSERT_TRUE(qmtest::writeFile(big, QByteArray(4096, 'x')));
    const timespec times[2] = {{1'600'000'000, 0}, {1'500'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(big).constData(), times, 0), 0);

    IndexEnvironment env = IndexWiring::environment();
    IndexDerived derived;
    derived.volume.isBoot = true;
    derived.lastUsedCandidates = {LastUsedCandidate{big, 1'500'000'000 - PropertyList::unixToReferenceOffset, "root"}};
    env.dashboardPublished(derived, false);
    const Instant expected = 1'600'000'000 - PropertyList::unixToReferenceOffset;
    DashboardBuildInputs inputs;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        inputs = DashboardBuildInputs{};
        env.gatherDashboardInputs(inputs);
        return inputs.lastUsed.contains(big);
    }, 20s));
    EXPECT_EQ(inputs.lastUsed.value(big), expected);
    EXPECT_EQ(inputs.lastUsedChecked, std::optional<qint64>(1));
    EXPECT_EQ(LastUsedStore::standardPath(), RuntimeEnvironment::supportDirectory() + QStringLiteral("/last-used.plist"));
    EXPECT_TRUE(QFileInfo(LastUsedStore::standardPath()).isFile());
}
