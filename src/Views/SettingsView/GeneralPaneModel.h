#pragma once

// The General pane's own state and the choices it spreads over several places: the interface
// language (an override kept by the shell, applied at the next start), where the program opens (one
// menu over `openDashboardOnLaunch`, `restoreLastFolder` and `startupFolder`), opening at login (the
// desktop's autostart entry, read back after each change) and whether the desktop shows a tray at all.
// The shell's side (language, relaunch, login item, tray) comes through `Shell`, installed by the
// application; without it nothing is chosen, nothing starts at login and there is no tray.
//
// One per General pane, made by the pane each time it is shown (the language in force then is the one
// the restart row compares with). Main thread only. A login entry that cannot be written shows only in
// the switch, which settles on what is in place.

#include "FolderChooser.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace qm {

class GeneralPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{ code, label }]: "System default" (code ""), then the 32 languages; a separator between.
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(bool restartShown READ restartShown NOTIFY languageChanged)
    Q_PROPERTY(int startPage READ startPage WRITE setStartPage NOTIFY startPageChanged)
    Q_PROPERTY(bool opensAtLogin READ opensAtLogin NOTIFY opensAtLoginChanged)
    Q_PROPERTY(bool trayAvailable READ trayAvailable CONSTANT)
    Q_PROPERTY(bool choosingFolder READ choosingFolder NOTIFY choosingFolderChanged)

public:
    // What the pane asks of the shell.
    struct Language {
        QString code;
        QString name;   // in the language itself
        QString flag;
    };
    struct Shell {
        std::function<QList<Language>()> languages;   // offered, in the menu's order
        std::function<std::optional<QString>()> chosenLanguage;
        std::function<void(const std::optional<QString>&)> chooseLanguage;
        std::function<void()> relaunch;
        std::function<bool()> opensAtLogin;
        std::function<bool(bool)> setOpensAtLogin;   // answers the state reached
        std::function<bool()> trayAvailable;
    };
    static void setShell(Shell shell);

    // The three places the program can open to, in the menu's order.
    enum StartPage { dashboard = 0, lastFolder = 1, folder = 2 };
    Q_ENUM(StartPage)
    static StartPage startPageOf(bool openDashboardOnLaunch, bool restoreLastFolder);
    // The writes of choosing `page`, in order: the dashboard flag, then (except for the dashboard)
    // whether the last folder is restored.
    struct StartWrites {
        bool openDashboardOnLaunch;
        std::optional<bool> restoreLastFolder;
    };
    static StartWrites writesOf(StartPage page);

    explicit GeneralPaneModel(QObject* parent = nullptr);

    QVariantList languages() const;
    QString language() const { return m_language.value_or(QString()); }
    bool restartShown() const { return m_language != m_languageAtOpen; }
    // "" follows the system; anything else is stored as the override.
    Q_INVOKABLE void chooseLanguage(const QString& code);
    Q_INVOKABLE void relaunch();

    int startPage() const;
    void setStartPage(int page);

    bool opensAtLogin() const { return m_opensAtLogin; }
    Q_INVOKABLE void setOpensAtLogin(bool on);
    bool trayAvailable() const;

    // "Choose…" of "Start in": one folder, starting in the stored one; the answer is stored.
    bool choosingFolder() const { return m_folderChoice.open(); }
    Q_INVOKABLE void chooseStartFolder();

Q_SIGNALS:
    void languageChanged();
    void startPageChanged();
    void opensAtLoginChanged();
    void choosingFolderChanged();

private:
    std::optional<QString> m_language;
    std::optional<QString> m_languageAtOpen;
    bool m_opensAtLogin = false;
    OneFolderChoice m_folderChoice;
};

} // namespace qm
