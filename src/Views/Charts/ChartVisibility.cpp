#include "ChartVisibility.h"

#include "Core/Appearance/ContrastPreference.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"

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

void ChartVisibility::setOnScreen(bool on)
{
    if (on == m_onScreen)
        return;
    m_onScreen = on;
    Q_EMIT onScreenChanged();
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
}

bool ChartVisibility::motion()
{
    return shared().onScreen() && AppSettings::shared().animationsEnabled() && !ContrastPreference::shared().reduceMotion();
}

} // namespace qm
