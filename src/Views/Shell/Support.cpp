/*
 * Builds the texts and links for getting support and registers the shell's QML singletons. The
 * mail link is put together in steps: the version and system lines form the body, which is then
 * encoded into a mailto URL. The SupportLinks methods hand these results to the clipboard or the
 * desktop. Registration gives QML either an object made for its engine or one that C++ shares, and
 * the two differ in who deletes them.
 */
#include "Views/Shell/Support.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QSysInfo>
#include <QUrlQuery>
#include <QQmlEngine>

#include "Views/Shell/ListViewport.h"
#include "Views/Shell/NotificationChoices.h"
#include "Core/Settings/AppSettings.h"

namespace qm {

namespace {
// The endpoints are the makers' own; the mail address is copied and shown as written here.
const char* const kWebsite = "https://quillmoor.app/";
const char* const kMailAddress = "support@quillmoor.app";
} // namespace

QUrl Support::websiteURL() { return QUrl(QString::fromLatin1(kWebsite)); }

// Resolved against the website's address, so the page follows if that address changes.
QUrl Support::contactPageURL() { return websiteURL().resolved(QUrl(QStringLiteral("contact.html"))); }

QString Support::mailAddress() { return QString::fromLatin1(kMailAddress); }

QString Support::versionLine(const QString& version, const QString& build)
{
    // An empty part shows as "?": version "2.1" without a build ends in "2.1 (?)". Both parts are
    // filled in by one arg() call, so a "%2" inside the version text would not be replaced.
    const auto part = [](const QString& s) { return s.isEmpty() ? QStringLiteral("?") : s; };
    return QStringLiteral("Quillmoor %1 (%2)").arg(part(version), part(build));
}

QString Support::versionLine()
{
    // main() records the build under the application's "buildVersion" property.
    const QCoreApplication* app = QCoreApplication::instance();
    const QString build = app ? app->property("buildVersion").toString() : QString();
    return versionLine(QCoreApplication::applicationVersion(), build);
}

QString Support::systemLine()
{
    return QStringLiteral("%1, %2").arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture());
}

QString Support::mailBody(const QString& versionLine, const QString& systemLine)
{
    // The two leading line feeds leave room for the user's message above the dash; the details
    // follow below it.
    return QStringLiteral("\n\n") + QChar(0x2014) + QLatin1Char('\n') + versionLine + QLatin1Char('\n') + systemLine
        + QLatin1Char('\n');
}

QUrl Support::mailURL(const QString& address, const QString& body)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    QUrlQuery query;
    // Fully encoded so that spaces, line feeds and "&" or "=" inside the lines survive.
    const auto encode = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
    // The values go in already encoded, so an "&" in the body is "%26" by now and cannot start
    // another query item.
    query.setQueryItems({{QStringLiteral("subject"), encode(QStringLiteral("Quillmoor support"))},
                         {QStringLiteral("body"), encode(body)}});
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    // If the full link does not parse, a bare one with only the address still opens a message,
    // without subject and body.
    if (!url.isValid())
        return QUrl(QStringLiteral("mailto:") + address);
    return url;
}

QUrl Support::mailURL() { return mailURL(mailAddress(), mailBody(versionLine(), systemLine())); }

void SupportLinks::copyAddress()
{
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(Support::mailAddress());
}

void registerShellQmlTypes()
{
    // Later calls return at once. The flag has no lock, so calls must not overlap on different
    // threads.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The factory runs when an engine first needs the singleton. The new object has no parent and
    // no ownership set, so the engine owns and deletes it; NotificationPane below works the same
    // way.
    qmlRegisterSingletonType<SupportLinks>("Quillmoor", 1, 0, "SupportLinks",
                                           [](QQmlEngine*, QJSEngine*) -> QObject* { return new SupportLinks; });
    // The settings window's switches edit the one settings object.
    qmlRegisterSingletonType<AppSettings>("Quillmoor", 1, 0, "AppSettings", [](QQmlEngine*, QJSEngine*) -> QObject* {
        QObject* shared = &AppSettings::shared();
        // Without this the engine would take ownership of the shared settings and delete them when
        // it is destroyed, while C++ code still uses them.
        QQmlEngine::setObjectOwnership(shared, QQmlEngine::CppOwnership);
        return shared;
    });
    qmlRegisterSingletonType<NotificationPane>("Quillmoor", 1, 0, "NotificationPane",
                                               [](QQmlEngine*, QJSEngine*) -> QObject* { return new NotificationPane; });
    qmlRegisterSingletonType<ListViewport>("Quillmoor", 1, 0, "ListViewport", [](QQmlEngine* engine, QJSEngine*) -> QObject* {
        // The shared instance outlives the engine; the engine must not delete it.
        QObject* shared = &ListViewport::shared();
        // QML gets the same instance as C++, so rows measured in a view reach the listeners added
        // in C++.
        QQmlEngine::setObjectOwnership(shared, QQmlEngine::CppOwnership);
        Q_UNUSED(engine);
        return shared;
    });
}

void SupportLinks::openWebsite() { QDesktopServices::openUrl(Support::websiteURL()); }
void SupportLinks::openContactPage() { QDesktopServices::openUrl(Support::contactPageURL()); }
// The link is built on each call, so it carries the version and system lines as they are at that
// moment.
void SupportLinks::openMail() { QDesktopServices::openUrl(Support::mailURL()); }

} // namespace qm

#include "moc_Support.cpp"
