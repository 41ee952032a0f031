/*
 * Turns interaction flags into drawing values by starting from the struct defaults and overwriting
 * the fields the state affects, so a branch that assigns nothing keeps the default.
 */
#include "Core/FolderView/RowLooks.h"

#include <QCoreApplication>

namespace qm {

HeartLook HeartLook::of(bool favorite, bool rowHovering, bool heartHovering)
{
    HeartLook look;
    look.filledOpacity = favorite ? 1 : 0;
    look.outlineOpacity = favorite ? 0 : 1;
    look.filledScale = favorite ? 1 : 0.55;
    if (favorite)
        look.tint = Tint::accentInk;
    else if (heartHovering)
        look.tint = Tint::textSecond;
    else
        look.tint = Tint::textTertiary;
    // heartHovering alone does not reveal an empty heart: with rowHovering false its opacity stays
    // 0.
    if (favorite)
        look.opacity = 1;
    else if (rowHovering)
        look.opacity = heartHovering ? 0.9 : 0.45;
    else
        look.opacity = 0;
    look.help = favorite ? QCoreApplication::translate("FavoriteHeart", "Remove from Favorites")
                         : QCoreApplication::translate("FavoriteHeart", "Add to Favorites");
    return look;
}

BandLook BandLook::of(bool selected, bool hovering, bool dropTargeted, bool increasedContrast)
{
    BandLook look;
    look.emphasised = selected;
    // A drop target outranks selection and selection outranks hover, but `emphasised` follows
    // selection alone.
    if (dropTargeted) {
        look.fill = Fill::band;
        look.fillOpacity = 0.22;
    } else if (selected) {
        look.fill = Fill::band;
        look.fillOpacity = increasedContrast ? 0.2025 : 0.15;
    } else if (hovering) {
        // fillOpacity stays 0 here because it applies to the band fill only.
        look.fill = Fill::hover;
    }
    if (dropTargeted) {
        look.stroke = Stroke::accentInk;
        look.strokeOpacity = 0.65;
        look.lineWidth = 1.5;
    } else if (selected) {
        look.stroke = Stroke::band;
        // Hover shows on a selected row through this stronger outline, since its fill ignores
        // hover.
        look.strokeOpacity = hovering ? (increasedContrast ? 0.735 : 0.42) : (increasedContrast ? 0.455 : 0.26);
    }
    return look;
}

} // namespace qm
