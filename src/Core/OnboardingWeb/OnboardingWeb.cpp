/*
 * Finds the page folder, builds addresses in the page's scheme, and maps such addresses back to
 * files. servedPath() and decide() share one route: the folder is made canonical,
 * onboardingWebPlace() checks scheme and host, resolves the path and tests that it is still
 * inside. An empty string means "no" at each step, and a default Decision means cancelled.
 */
#include "Core/OnboardingWeb/OnboardingWeb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qm {

namespace {

// `path`'s links resolved, empty when it does not exist.
QString onboardingWebCanonical(const QString& path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

bool onboardingWebInside(const QString& path, const QString& folder)
{
    // The slash is added before comparing so that a sibling such as "/a/web2" does not count as
    // inside "/a/web".
    return !path.isEmpty() && !folder.isEmpty()
           && (path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')));
}

// The canonical path `url` names inside the canonical `folder` (the folder itself included), or empty.
QString onboardingWebPlace(const QUrl& url, const QString& folder)
{
    if (folder.isEmpty() || !url.isValid() || url.scheme().toLower() != OnboardingWeb::scheme()
        || url.host().compare(OnboardingWeb::host(), Qt::CaseInsensitive) != 0)
        return {};
    // Decoding comes before the checks, so they see the same characters the file lookup will use.
    const QString relative = url.path(QUrl::FullyDecoded);
    if (relative.contains(QChar(0)))
        return {};
    // Links are resolved first and the result is tested after, so the test sees where the file
    // really lies. `folder` must already be canonical, or the prefix would not match.
    const QString path = onboardingWebCanonical(QDir::cleanPath(folder + QLatin1Char('/') + relative));
    return onboardingWebInside(path, folder) ? path : QString();
}

} // namespace

const QString& OnboardingWeb::scheme()
{
    static const QString s = QStringLiteral("quillmoor-page");
    return s;
}

const QString& OnboardingWeb::host()
{
    static const QString h = QStringLiteral("onboarding");
    return h;
}

QString OnboardingWeb::directory()
{
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {dir + QStringLiteral("/OnboardingWeb"), dir + QStringLiteral("/../share/quillmoor/OnboardingWeb")}) {
        // Presence of "index.html" alone picks the folder; the other files are left to
        // isAvailable().
        if (QFileInfo(candidate + QStringLiteral("/index.html")).isFile())
            return QFileInfo(candidate).canonicalFilePath();
    }
    return {};
}

const QStringList& OnboardingWeb::requiredFiles()
{
    static const QStringList files{
        QStringLiteral("index.html"), QStringLiteral("onboarding.css"), QStringLiteral("app.js"),
        QStringLiteral("room.js"), QStringLiteral("charts.js"), QStringLiteral("engine.js"),
        QStringLiteral("logo.svg"), QStringLiteral("welcome-silk.mp4"), QStringLiteral("shots/en/dash-top.webp"),
        QStringLiteral("shots/en/topbar.webp"),
    };
    return files;
}

bool OnboardingWeb::isAvailable(const QString& dir)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return false;
    for (const QString& file : requiredFiles())
        if (!QFileInfo(dir + QLatin1Char('/') + file).isFile())
            return false;
    return true;
}

QUrl OnboardingWeb::pageUrl(const QString& relative)
{
    QUrl url;
    url.setScheme(scheme());
    url.setHost(host());
    url.setPath(QLatin1Char('/') + relative);
    return url;
}

QString OnboardingWeb::servedPath(const QUrl& url, const QString& dir)
{
    const QString path = onboardingWebPlace(url, onboardingWebCanonical(dir));
    // The folder itself and its subfolders pass onboardingWebPlace(), so a regular file is asked
    // for here.
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

OnboardingWeb::Decision OnboardingWeb::decide(const QUrl& url, bool mainFrame, NavigationType type, const QString& dir)
{
    const QString folder = onboardingWebCanonical(dir);
    // Without an existing folder even an activated web link is cancelled and not handed on.
    if (folder.isEmpty() || url.isEmpty() || !url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == OnboardingWeb::scheme()) {
        const QString path = onboardingWebPlace(url, folder);
        // Both sides are canonical, so different spellings of the index file's address compare
        // equal. Its query and fragment play no part.
        if (mainFrame)
            return {!path.isEmpty() && path == onboardingWebCanonical(folder + QStringLiteral("/index.html")), {}};
        return {!path.isEmpty(), {}};
    }
    // Web addresses are refused in each frame; only the hand-over to the browser depends on the
    // link having been activated.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return {false, type == NavigationType::linkActivated ? url : QUrl()};
    if (scheme == QLatin1String("about"))
        return {!mainFrame, {}};
    return {};
}

} // namespace qm
