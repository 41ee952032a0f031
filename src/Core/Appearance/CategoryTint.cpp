/*
 * Adjusts category colours to a dial step and remembers the results. The calls without a step read
 * the current setting each time, so a changed intensity shows at the next call without clearing
 * the cache.
 */
#include "Core/Appearance/CategoryTint.h"

#include "Core/Appearance/AppearanceDial.h"
#include "Core/Settings/AccentColors.h"
#include "Core/Settings/AppSettings.h"

#include <QHash>

namespace qm {

namespace {

struct TintKey {
    quint32 hex;
    int step;
    bool operator==(const TintKey&) const = default;
};

size_t qHash(const TintKey& key, size_t seed = 0) { return qHashMulti(seed, key.hex, key.step); }

QHash<TintKey, quint32>& tones()
{
    static QHash<TintKey, quint32> cache;
    return cache;
}

} // namespace

quint32 CategoryTint::tone(quint32 hex, int step)
{
    // Masking before the key is made keeps colours that differ only in the top byte from taking
    // separate entries.
    hex &= 0xFFFFFFu;
    const ColourDial dial{step};
    // The neutral step neither reads nor fills the cache.
    if (dial.offset() == 0.0)
        return hex;
    auto& cache = tones();
    const TintKey key{hex, step};
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const quint32 adjusted = dial.apply(hex);
    // The test runs before the insert, so the cache can reach 513 entries; the next new colour
    // then empties it and is stored alone.
    if (cache.size() > cacheLimit)
        cache.clear();
    cache.insert(key, adjusted);
    return adjusted;
}

quint32 CategoryTint::tone(quint32 hex)
{
    return tone(hex, DialStep::fromSetting(AppSettings::shared().colorIntensity()));
}

QColor CategoryTint::color(quint32 hex) { return AccentColors::toColor(tone(hex)); }

QColor CategoryTint::soft(quint32 hex)
{
    QColor c = color(hex);
    c.setAlphaF(0.16f);
    return c;
}

int CategoryTint::cacheSize() { return int(tones().size()); }
void CategoryTint::clearCache() { tones().clear(); }

} // namespace qm
