#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

namespace qm {

class AppDelegate;

// What the settings panes and the first-run pages ask of the shell: the interface language with its
// relaunch, opening at login, and update checks.
class ShellActions : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    Q_PROPERTY(QString chosenLanguage READ chosenLanguage NOTIFY chosenLanguageChanged)
    Q_PROPERTY(QString languageInUse READ languageInUse CONSTANT)
    Q_PROPERTY(bool openAtLogin READ openAtLogin NOTIFY openAtLoginChanged)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
public:
    explicit ShellActions(AppDelegate& delegate, QObject* parent = nullptr);

    QVariantList languages() const;
    QString chosenLanguage() const;     // empty: the system's
    QString languageInUse() const;
    bool openAtLogin() const;
    bool canCheckForUpdates() const;

    // Empty code: follow the system. Takes effect at the next start.
    Q_INVOKABLE void chooseLanguage(const QString& code);
    Q_INVOKABLE void relaunch();
    // Answers the state afterwards, which the switch shows.
    Q_INVOKABLE bool setOpenAtLogin(bool enabled);
    Q_INVOKABLE void checkForUpdates();

Q_SIGNALS:
    void chosenLanguageChanged();
    void openAtLoginChanged();
    void canCheckForUpdatesChanged();

private:
    AppDelegate& m_delegate;
};

} // namespace qm
