// Whether a page is installed, and where its frames may go and what it may be served.
#include "Core/OnboardingWeb/OnboardingWeb.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace qm;

namespace {

// Makes a new temporary folder holding each required file with the single byte "x". That is enough
// for isAvailable, which accepts such a folder, so the tests need no real page content.
QString onboardingPolicyPage()
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("page"));
    for (const QString& file : OnboardingWeb::requiredFiles())
        EXPECT_TRUE(qmtest::writeFile(dir + QLatin1Char('/') + file, "x"));
    return dir;
}

} // namespace

TEST(OnboardingWebAvailability, EachRequiredFileMissingInTurn)
{
    // Pins the size of the list, so that the loop below cannot pass by running over an empty or
    // shortened one. A change to the required files has to change this number too.
    ASSERT_EQ(OnboardingWeb::requiredFiles().size(), 10);
    EXPECT_TRUE(OnboardingWeb::isAvailable(onboardingPolicyPage()));
    for (const QString& missing : OnboardingWeb::requiredFiles()) {
        SCOPED_TRACE(missing.toStdString());
        // Each pass starts from a complete folder, so exactly one file is absent and the refusal
        // can come from that file alone.
        const QString dir = onboardingPolicyPage();
        ASSERT_TRUE(QFile::remove(dir + QLatin1Char('/') + missing));
        EXPECT_FALSE(OnboardingWeb::isAvailable(dir));
        // A folder in the file's place is no file.
        ASSERT_TRUE(QDir().mkpath(dir + QLatin1Char('/') + missing));
        EXPECT_FALSE(OnboardingWeb::isAvailable(dir));
    }
    EXPECT_FALSE(OnboardingWeb::isAvailable(QString()));
    // Two more refusals: no folder name at all, and a path below a fresh temporary folder that was
    // never created.
    EXPECT_FALSE(OnboardingWeb::isAvailable(qmtest::makeTempDir() + QStringLiteral("/none")));
}

TEST(OnboardingWebPolicy, FramesStayInsideThePageAndWebLinksGoToTheBrowser)
{
    const QString dir = onboardingPolicyPage();
    const QString outside = qmtest::makeTempDir(QStringLiteral("outside"));
    ASSERT_TRUE(qmtest::writeFile(outside + QStringLiteral("/secret.html"), "s"));
    // Both links have names inside the page folder but targets outside it. Comparing the text of
    // the paths would let them through; only resolving the links shows where they lead. One link
    // is to a file, the other to a whole folder.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.html"), dir + QStringLiteral("/escape.html")));
    ASSERT_TRUE(QFile::link(outside, dir + QStringLiteral("/away")));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/frames/inner.html"), "i"));
    const auto page = [](const char* path) { return OnboardingWeb::pageUrl(QString::fromUtf8(path)); };
    const QUrl web(QStringLiteral("https://example.com/more"));
    // The relative path from the page folder to the outside file begins with "..". The check on
    // the next line makes sure the address still holds those dots; had they been folded away, the
    // case would test an ordinary missing file.
    const QUrl climb = OnboardingWeb::pageUrl(QDir(dir).relativeFilePath(outside + QStringLiteral("/secret.html")));
    ASSERT_TRUE(climb.path().startsWith(QStringLiteral("/../")));
    using T = OnboardingWeb::NavigationType;

    struct Case {
        const char* name;
        QUrl url;
        bool mainFrame;
        T type;
        bool allow;
        bool opensBrowser;
    };
    // The main frame may show index.html and no other file, while a subframe may show what exists
    // inside the folder, the folder itself and about:blank. A web address is never allowed in
    // place: an activated link hands it to the browser, and the same address reached by a script
    // is dropped. Being an activated link is not enough either, as the data and javascript rows
    // show.
    const Case cases[] = {
        {"index.html in the main frame", page("index.html"), true, T::other, true, false},
        {"another file of the folder in the main frame", page("app.js"), true, T::other, false, false},
        {"a subframe file inside", page("frames/inner.html"), false, T::other, true, false},
        {"the folder itself in a subframe", page(""), false, T::other, true, false},
        {"a subframe file outside", climb, false, T::other, false, false},
        {"a subframe through a link pointing out", page("escape.html"), false, T::other, false, false},
        {"a subframe through a linked folder", page("away/secret.html"), false, T::other, false, false},
        {"a missing file", page("nothing.html"), false, T::other, false, false},
        {"another host of the page's scheme", QUrl(QStringLiteral("quillmoor-page://elsewhere/index.html")), true, T::other, false, false},
        {"the page as a file address", QUrl::fromLocalFile(dir + QStringLiteral("/index.html")), true, T::other, false, false},
        {"a file address in a subframe", QUrl::fromLocalFile(dir + QStringLiteral("/app.js")), false, T::other, false, false},
        {"about:blank in the main frame", QUrl(QStringLiteral("about:blank")), true, T::other, false, false},
        {"about:blank in a subframe", QUrl(QStringLiteral("about:blank")), false, T::other, true, false},
        {"a link to a web address", web, true, T::linkActivated, false, true},
        {"a link to a plain web address in a subframe", QUrl(QStringLiteral("HTTP://example.com/")), false, T::linkActivated, false, true},
        {"a script's web navigation", web, true, T::other, false, false},
        {"a data address", QUrl(QStringLiteral("data:text/html,hi")), false, T::linkActivated, false, false},
        {"a script address", QUrl(QStringLiteral("javascript:alert(1)")), true, T::linkActivated, false, false},
        {"no address", QUrl(), true, T::other, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OnboardingWeb::Decision d = OnboardingWeb::decide(c.url, c.mainFrame, c.type, dir);
        EXPECT_EQ(d.allow, c.allow);
        EXPECT_EQ(d.openInBrowser, c.opensBrowser ? c.url : QUrl());
    }
    // Without a page folder every navigation is cancelled.
    EXPECT_FALSE(OnboardingWeb::decide(page("index.html"), true, T::other, QString()).allow);
}

TEST(OnboardingWebPolicy, OnlyFilesInsideTheFolderAreServed)
{
    const QString dir = onboardingPolicyPage();
    const QString outside = qmtest::makeTempDir(QStringLiteral("outside"));
    ASSERT_TRUE(qmtest::writeFile(outside + QStringLiteral("/secret.txt"), "s"));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.txt"), dir + QStringLiteral("/shots/escape.webp")));
    // Served paths come back with links resolved, so the expected path is built from the canonical
    // folder. If the temporary folder is itself reached through a link, the plain name would not
    // match.
    const QString canonical = QDir(dir).canonicalPath();
    const QString climb = QDir(dir).relativeFilePath(outside + QStringLiteral("/secret.txt"));

    struct Case {
        const char* name;
        QUrl url;
        QString served;
    };
    // An empty expected path means that nothing is served. In the escaped case %2E stands for a
    // dot, so the path is a climb through ".." and must be refused like the one written out. The
    // "shots" row shows that a folder is not served even though it lies inside.
    const Case cases[] = {
        {"a picture of the folder", OnboardingWeb::pageUrl(QStringLiteral("shots/en/topbar.webp")), canonical + QStringLiteral("/shots/en/topbar.webp")},
        {"a link pointing out", OnboardingWeb::pageUrl(QStringLiteral("shots/escape.webp")), {}},
        {"a path climbing out", OnboardingWeb::pageUrl(climb), {}},
        {"a climb written in escapes", QUrl(QStringLiteral("quillmoor-page://onboarding/%2E%2E/%2E%2E/etc/passwd")), {}},
        {"a folder", OnboardingWeb::pageUrl(QStringLiteral("shots")), {}},
        {"a file address", QUrl::fromLocalFile(dir + QStringLiteral("/app.js")), {}},
        {"a web address", QUrl(QStringLiteral("https://example.com/app.js")), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OnboardingWeb::servedPath(c.url, dir), c.served);
    }
}
