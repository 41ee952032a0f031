/*
 * Holds the accessibility flags and signals each change. The constructor copies the desktop's
 * flags silently; after followDesktop() each desktop change runs through takeDesktop() and the
 * setters, which signal only for flags that really differ.
 */
#include "Core/Appearance/ContrastPreference.h"

#include "Platform/DesktopAccessibility.h"

namespace qm {

ContrastPreference& ContrastPreference::shared()
{
    // The instance is never deleted, so it stays valid for code that runs during static
    // destruction at exit.
    static ContrastPreference* instance = new ContrastPreference;
    return *instance;
}

ContrastPreference::ContrastPreference()
{
    const auto flags = DesktopAccessibility::shared().flags();
    m_increased = flags.increasedContrast;
    m_reduceMotion = flags.reduceMotion;
    m_reduceTransparency = flags.reduceTransparency;
}

void ContrastPreference::setIncreased(bool on)
{
    if (m_increased == on)
        return;
    m_increased = on;
    Q_EMIT increasedChanged();
}

void ContrastPreference::setReduceMotion(bool on)
{
    if (m_reduceMotion == on)
        return;
    m_reduceMotion = on;
    Q_EMIT reduceMotionChanged();
}

void ContrastPreference::setReduceTransparency(bool on)
{
    if (m_reduceTransparency == on)
        return;
    m_reduceTransparency = on;
    Q_EMIT reduceTransparencyChanged();
}

void ContrastPreference::followDesktop()
{
    // A second connection would run takeDesktop() twice for each change.
    if (m_following)
        return;
    m_following = true;
    connect(&DesktopAccessibility::shared(), &DesktopAccessibility::changed, this, &ContrastPreference::takeDesktop);
    // Catches up with changes made between construction and the connection.
    takeDesktop();
}

void ContrastPreference::takeDesktop()
{
    // A desktop change overwrites all three flags, including values set by hand through the
    // setters.
    const auto flags = DesktopAccessibility::shared().flags();
    setIncreased(flags.increasedContrast);
    setReduceMotion(flags.reduceMotion);
    setReduceTransparency(flags.reduceTransparency);
}

} // namespace qm

#include "moc_ContrastPreference.cpp"
