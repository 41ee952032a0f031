#include "ChartVisibility.h"

#include "Core/Appearance/ContrastPreference.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"

#include <QGuiApplication>
#include <QQmlEngine>

namespace qm {

ChartVisibility& ChartVisibility::shared()
{
    static ChartVisibility* instance = new ChartVisibility;
    return *instance;
}

ChartVisibility* ChartVisibility::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

ChartVisibility::ChartVisibility()
{
    m_elapsed.start();
    m_ticker.setInterval(frameMs);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        updateTicking(); // a setting may have turned motion off since the last frame
        if (m_ticker.isActive())
            Q_EMIT frame();
    });
    connect(&AppSettings::shared(), &AppSettings::animationsEnabledChanged, this, &ChartVisibility::updateTicking);
    connect(&ContrastPreference::shared(), &ContrastPreference::reduceMotionChanged, this, &ChartVisibility::updateTicking);
}

void ChartVisibility::setOnScreen(bool on)
{
    if (on == m_onScreen)
        return;
    m_onScreen = on;
    updateTicking();
    Q_EMIT onScreenChanged();
}

double ChartVisibility::seconds() const
{
    return m_clock ? m_clock() : double(m_elapsed.nsecsElapsed()) / 1e9;
}

void ChartVisibility::setClock(std::function<double()> clock)
{
    m_clock = std::move(clock);
}

void ChartVisibility::wantFrames(const QObject* who, bool want)
{
    if (want && !m_wanting.contains(who)) {
        m_wanting.insert(who);
        connect(who, &QObject::destroyed, this, [this, who] {
            m_wanting.remove(who);
            updateTicking();
        });
    } else if (!want && m_wanting.remove(who)) {
        disconnect(who, &QObject::destroyed, this, nullptr);
    }
    updateTicking();
}

void ChartVisibility::updateTicking()
{
    const bool tick = !m_wanting.isEmpty() && motion();
    if (tick && !m_ticker.isActive())
        m_ticker.start();
    else if (!tick && m_ticker.isActive())
        m_ticker.stop();
}

void ChartVisibility::follow(StorageIndex* index)
{
    setOnScreen(index->dashboardOnScreen());
    if (m_followed == index)
        return;
    if (m_followed)
        disconnect(m_followed, nullptr, this, nullptr);
    m_followed = index;
    connect(index, &StorageIndex::dashboardOnScreenChanged, this, [this, index] { setOnScreen(index->dashboardOnScreen()); });
    if (qGuiApp && !m_followsApp) {
        m_followsApp = true;
        const auto activeNow = [this](Qt::ApplicationState state) {
            m_appActive = state == Qt::ApplicationActive;
            updateTicking();
        };
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, activeNow);
        activeNow(QGuiApplication::applicationState());
    }
}

bool ChartVisibility::motion()
{
    return shared().onScreen() && shared().m_appActive && AppSettings::shared().animationsEnabled() && !ContrastPreference::shared().reduceMotion();
}

} // namespace qm
