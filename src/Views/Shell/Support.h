#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace qm {

// The addresses through which a user reaches the makers: the web site, its contact page and a
// prepared support mail carrying this program's version and the system's.
class Support {
public:
    static QUrl websiteURL();
    static QUrl contactPageURL();
    static QString mailAddress();
    static QUrl mailURL();

    // "Quillmoor <version> (<build>)"; a missing part is written "?".
    static QString versionLine(const QString& version, const QString& build);
    static QString versionLine();
    // The running system's name and version, then its processor architecture.
    static QString systemLine();
    // The mail body: two empty lines, a dash line, then the version and system lines.
    static QString mailBody(const QString& versionLine, const QString& systemLine);
    static QUrl mailURL(const QString& address, const QString& body);
};

// The support links for the views: opening them and copying the address.
class SupportLinks : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString mailAddress READ mailAddress CONSTANT)
public:
    using QObject::QObject;
    QString mailAddress() const { return Support::mailAddress(); }
    Q_INVOKABLE void copyAddress();
    Q_INVOKABLE void openWebsite();
    Q_INVOKABLE void openContactPage();
    Q_INVOKABLE void openMail();
};

// Makes SupportLinks, NotificationPane and ListViewport reachable from the views (module "Quillmoor"); call once
// before the first QML is loaded.
void registerShellQmlTypes();

} // namespace qm
