#pragma once

// The dashboard's ground and card-plate colours: dark neutrals moved a few per cent toward the
// accent's colour at the current colour-intensity step, and the fixed highlight green. Also the
// tile tones of the card surface (plain, glow, wash, promo) and what each asks of the plate. Pure
// functions of their inputs (any thread); the accent palette lookup behind accentHex() is
// main-thread only, like every palette lookup.

#include "Core/Settings/SettingEnums.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace qm {

namespace DashboardTheme {
constexpr quint32 highlightHex = 0x5EE3A1;
// The accent palette's colour at the step of a 0-100 colour-intensity setting. Main thread.
quint32 accentHex(AccentChoice accent, qint64 colorIntensity);
quint32 groundHex(quint32 accentHex);       // 0x0A0A0B moved 6 % toward the accent
quint32 plateTopHex(quint32 accentHex);     // 0x141211 moved 5.5 %
quint32 plateBottomHex(quint32 accentHex);  // 0x0F0D0C moved 2.8 %
// The field's dim at an ambient-light step: 0.042 in the middle, 0 at the lowest, 0.084 at the top.
double fieldDim(int ambientStep);
} // namespace DashboardTheme

enum class TileTone { plain, glow, wash, promo };

struct TilePlate {
    double strength = 1.0;
    bool hero = false;
    bool operator==(const TilePlate&) const = default;
};

namespace TileTones {
// The tone a card asked for, or glow/plain from its glow flag when it named none.
TileTone resolve(std::optional<TileTone> tone, bool glow);
// Plain plates at strength 1, every other tone at 1.3; only promo is a hero plate.
TilePlate plate(TileTone tone);
// "plain", "glow", "wash", "promo"; anything else is none.
std::optional<TileTone> fromName(const QString& name);
} // namespace TileTones

} // namespace qm
