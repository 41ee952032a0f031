/*
 * Turns the looks chosen by HeartLook::of and BandLook::of into maps that QML can read by key.
 * Both methods are stateless: they pass the row's flags on, replace the colour enums with names
 * and copy the numbers through unchanged.
 */
#include "RowLookRules.h"

#include "Core/FolderView/RowLooks.h"

namespace qm {

QVariantMap RowLookRules::heart(bool favorite, bool rowHovering, bool heartHovering) const
{
    const HeartLook look = HeartLook::of(favorite, rowHovering, heartHovering);
    // Whatever is neither accentInk nor textSecond comes out as textTertiary, so a tint added to
    // HeartLook needs its own branch here.
    const char* tint = look.tint == HeartLook::Tint::accentInk ? "accentInk"
        : look.tint == HeartLook::Tint::textSecond             ? "textSecond"
                                                               : "textTertiary";
    return {{QStringLiteral("opacity"), look.opacity},
            {QStringLiteral("filledOpacity"), look.filledOpacity},
            {QStringLiteral("outlineOpacity"), look.outlineOpacity},
            {QStringLiteral("filledScale"), look.filledScale},
            {QStringLiteral("tint"), QString::fromLatin1(tint)},
            {QStringLiteral("help"), look.help}};
}

QVariantMap RowLookRules::band(bool selected, bool hovering, bool dropTargeted, bool increasedContrast) const
{
    const BandLook look = BandLook::of(selected, hovering, dropTargeted, increasedContrast);
    // Fill and stroke fall back to "clear" in the same way: an enum value without a branch here
    // would reach QML as clear.
    const char* fill = look.fill == BandLook::Fill::band ? "band" : look.fill == BandLook::Fill::hover ? "hover" : "clear";
    const char* stroke = look.stroke == BandLook::Stroke::band ? "band"
        : look.stroke == BandLook::Stroke::accentInk          ? "accentInk"
                                                              : "clear";
    return {{QStringLiteral("fill"), QString::fromLatin1(fill)},
            {QStringLiteral("fillOpacity"), look.fillOpacity},
            {QStringLiteral("stroke"), QString::fromLatin1(stroke)},
            {QStringLiteral("strokeOpacity"), look.strokeOpacity},
            {QStringLiteral("lineWidth"), look.lineWidth},
            {QStringLiteral("radius"), BandLook::radius}};
}

} // namespace qm

#include "moc_RowLookRules.cpp"
