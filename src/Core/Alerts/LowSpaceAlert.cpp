/*
 * Compares a volume's free share with the user's percentage and shows one warning per dip. The
 * only state is a process-wide flag: evaluate() sets it when it warns and clears it once space has
 * recovered, and rearm() clears it directly. Each new reading has to be passed to evaluate().
 */
#include "Core/Alerts/LowSpaceAlert.h"

#include "Core/Alerts/AlertEnvironment.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Settings/AppSettings.h"

#include <QCoreApplication>
#include <QLocale>

namespace qm {

namespace {
bool g_lowSpaceAlerted = false;
} // namespace

bool LowSpaceAlert::alerted()
{
    return g_lowSpaceAlerted;
}

void LowSpaceAlert::rearm()
{
    g_lowSpaceAlerted = false;
}

QString LowSpaceAlert::body(const VolumeInfo& volume, double share)
{
    const QLocale locale;
    return QCoreApplication::translate("LowSpaceAlert", "%1 has %2 free of %3 (%4).")
        .arg(volume.name, ByteFormat::string(volume.free), ByteFormat::string(volume.total),
             locale.toString(qRound64(share * 100)) + locale.percent());
}

void LowSpaceAlert::evaluate(const VolumeInfo& volume)
{
    const AppSettings& settings = AppSettings::shared();
    if (!settings.lowSpaceAlert() || volume.total < 1) {
        // Switching the alert off also arms it again, so switching it on while space is still low
        // warns anew.
        g_lowSpaceAlerted = false;
        return;
    }
    const double share = 1.0 - volume.capacity().usedShare();   // df's free share
    const double threshold = double(settings.lowSpacePercent()) / 100.0;
    if (share <= threshold) {
        const AlertEnvironment& env = AlertEnvironment::current();
        // Unheard, the warning is not spent: it goes out at the next reading a server answers.
        if (g_lowSpaceAlerted || !env.canShow())
            return;
        g_lowSpaceAlerted = true;
        env.show({QCoreApplication::translate("LowSpaceAlert", "Your disk is almost full"), body(volume, share),
                  QStringLiteral("low-space"), true});
    } else if (share > threshold + 0.02) {
        // With a threshold of 10 %, the flag clears only above 12 %; at 11 % it keeps its value,
        // so a share hovering around 10 % does not warn repeatedly.
        g_lowSpaceAlerted = false;
    }
}

} // namespace qm
