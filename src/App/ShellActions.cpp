/*
 * Passes the interface's reads and requests on to AppLanguage, LoginItem, Updater and the
 * AppDelegate. It keeps no copy of their state, so each getter asks the owner afresh. Language and
 * login changes are written first and signalled afterwards, so that bindings read the new value;
 * update availability is relayed from the Updater's own signal.
 */
#include "App/ShellActions.h"

#include "App/AppDelegate.h"
#include "App/AppLanguage.h"
#include "App/LoginItem.h"
#include "App/Updater.h"

#include <QVariantMap>

namespace qm {

ShellActions::ShellActions(AppDelegate& delegate, QObject* parent)
    : QObject(parent)
    , m_delegate(delegate)
{
    connect(&Updater::shared(), &Updater::canCheckForUpdatesChanged, this, &ShellActions::canCheckForUpdatesChanged);
}

QVariantList ShellActions::languages() const
{
    QVariantList list;
    for (const auto& language : AppLanguage::all())
        list.append(QVariantMap{{QStringLiteral("code"), language.code},
                                {QStringLiteral("name"), language.name},
                                {QStringLiteral("flag"), language.flag}});
    return list;
}

QString ShellActions::chosenLanguage() const { return AppLanguage::chosen().value_or(QString()); }

QString ShellActions::languageInUse() const { return AppLanguage::inUse(); }

bool ShellActions::openAtLogin() const { return LoginItem::isEnabled(); }

bool ShellActions::canCheckForUpdates() const { return Updater::shared().canCheckForUpdates(); }

void ShellActions::chooseLanguage(const QString& code)
{
    const QString before = chosenLanguage();
    AppLanguage::choose(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
    // Compares the stored choice before and after, not the code passed in, so picking the current
    // language again raises no signal.
    if (chosenLanguage() != before)
        Q_EMIT chosenLanguageChanged();
}

void ShellActions::relaunch() { m_delegate.requestRelaunch(); }

bool ShellActions::setOpenAtLogin(bool enabled)
{
    const bool result = LoginItem::set(enabled);
    // Emitted whatever set() answers, so a switch bound to the property reads the real state back.
    Q_EMIT openAtLoginChanged();
    return result;
}

void ShellActions::checkForUpdates() { Updater::shared().checkForUpdates(true); }

} // namespace qm

#include "moc_ShellActions.cpp"
