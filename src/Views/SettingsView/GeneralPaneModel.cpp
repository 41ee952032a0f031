/*
 * Backs the General pane by combining stored settings with functions the application installs.
 * Language and login state are read from the shell once, at construction, and then held by the
 * model, while the start page is worked out from two settings flags on each read. Each shell
 * function may be empty, so it is tested before use. setShell() has to come before a model is
 * made, or that model starts without the shell's values.
 */
#include "GeneralPaneModel.h"

#include "Core/Settings/AppSettings.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace qm {

namespace {

// One set for the whole process, shared by all models.
GeneralPaneModel::Shell& shell()
{
    static GeneralPaneModel::Shell installed;
    return installed;
}

const QString kGlobe = QString::fromUtf8("\xF0\x9F\x8C\x90");

} // namespace

void GeneralPaneModel::setShell(Shell s) { shell() = std::move(s); }

// The dashboard flag wins: (true, true) is still the dashboard, (false, true) the last folder,
// (false, false) the fixed folder.
GeneralPaneModel::StartPage GeneralPaneModel::startPageOf(bool openDashboardOnLaunch, bool restoreLastFolder)
{
    if (openDashboardOnLaunch)
        return dashboard;
    return restoreLastFolder ? lastFolder : folder;
}

GeneralPaneModel::StartWrites GeneralPaneModel::writesOf(StartPage page)
{
    // No value means the restore flag keeps what is stored.
    if (page == dashboard)
        return {true, std::nullopt};
    return {false, page == lastFolder};
}

GeneralPaneModel::GeneralPaneModel(QObject* parent)
    : QObject(parent),
      m_folderChoice(this, [this] { Q_EMIT choosingFolderChanged(); },
                     [](const QString& folder) { AppSettings::shared().setStartupFolder(folder); })
{
    const Shell& s = shell();
    m_language = s.chosenLanguage ? s.chosenLanguage() : std::nullopt;
    // Stays fixed for the model's life, so choosing another language and then going back hides the
    // restart row again.
    m_languageAtOpen = m_language;
    m_opensAtLogin = s.opensAtLogin && s.opensAtLogin();
    AppSettings& settings = AppSettings::shared();
    // The page derives from both flags, so a change of either one has to announce it.
    connect(&settings, &AppSettings::openDashboardOnLaunchChanged, this, &GeneralPaneModel::startPageChanged);
    connect(&settings, &AppSettings::restoreLastFolderChanged, this, &GeneralPaneModel::startPageChanged);
}

QVariantList GeneralPaneModel::languages() const
{
    QVariantList list;
    // "value" is what the menu matches and hands back; "code" names it for the reader.
    list.append(QVariantMap{{QStringLiteral("code"), QString()},
                            {QStringLiteral("value"), QString()},
                            {QStringLiteral("label"), kGlobe + QStringLiteral("  ") + tr("System default")}});
    if (!shell().languages)
        return list;
    list.append(QVariantMap{{QStringLiteral("separator"), true}});
    for (const Language& language : shell().languages())
        list.append(QVariantMap{{QStringLiteral("code"), language.code},
                                {QStringLiteral("value"), language.code},
                                {QStringLiteral("label"), tr("%1  %2").arg(language.flag, language.name)}});
    return list;
}

void GeneralPaneModel::chooseLanguage(const QString& code)
{
    const std::optional<QString> chosen = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    m_language = chosen;
    if (shell().chooseLanguage)
        shell().chooseLanguage(chosen);
    Q_EMIT languageChanged();
}

void GeneralPaneModel::relaunch()
{
    if (shell().relaunch)
        shell().relaunch();
}

int GeneralPaneModel::startPage() const
{
    const AppSettings& settings = AppSettings::shared();
    return startPageOf(settings.openDashboardOnLaunch(), settings.restoreLastFolder());
}

void GeneralPaneModel::setStartPage(int page)
{
    // Values outside 0 to 2, such as -1 or 3, are ignored before the cast to the enum.
    if (page < dashboard || page > folder)
        return;
    const StartWrites writes = writesOf(StartPage(page));
    AppSettings& settings = AppSettings::shared();
    // Two separate writes: from (true, false) to the last folder, the flags pass through (false,
    // false), which reads as the fixed folder until the second write.
    settings.setOpenDashboardOnLaunch(writes.openDashboardOnLaunch);
    if (writes.restoreLastFolder)
        settings.setRestoreLastFolder(*writes.restoreLastFolder);
}

void GeneralPaneModel::setOpensAtLogin(bool on)
{
    // The switch settles on what the desktop's autostart folder holds afterwards.
    const bool reached = shell().setOpensAtLogin ? shell().setOpensAtLogin(on) : false;
    // Holds the state reached, not the one asked for: `on` true with an answer of false leaves it
    // off. The signal goes out even when the value is unchanged.
    m_opensAtLogin = reached;
    Q_EMIT opensAtLoginChanged();
}

bool GeneralPaneModel::trayAvailable() const { return shell().trayAvailable && shell().trayAvailable(); }

void GeneralPaneModel::chooseStartFolder()
{
    m_folderChoice.ask(tr("Choose"), AppSettings::shared().startupFolder());
}

} // namespace qm

#include "moc_GeneralPaneModel.cpp"
