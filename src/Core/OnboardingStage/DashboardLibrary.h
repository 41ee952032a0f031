#pragma once

// The staged dashboard's pictures, read once from their folder: per card the complete picture
// ("l-<card>.png", its chart marks drawn), the base picture ("b-<card>.png", the same card without the
// marks that animate) and, cut from the complete picture, one piece per chart part; and the top bar
// ("topbar.png"). Pictures are decoded at the card's share of a 2800-pixel-wide dashboard (at least
// 640 pixels, never enlarged), and at once, so a frame never waits for a decode.
//
// `decode` runs on a worker and never fails: a missing or unreadable complete picture leaves its
// card out, a base picture missing or of another pixel size leaves the card still, an unreadable
// "charts-data.json" leaves every card still; each such gap is named in `missing` for the one line
// the loader writes. `tinted` recolours a picture toward the accent (any thread).

#include "Core/OnboardingStage/DashboardChartData.h"

#include <QImage>
#include <QRectF>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace qm {

struct DashboardCardPictures {
    QString name;
    QImage base;                            // drawn under the parts: the base picture when animated
    std::vector<DashboardChartPart> parts;  // the parts that survived the cutting, in order
    std::vector<QImage> crops;              // one piece of the complete picture per part
    std::vector<QRectF> cropFrames;         // each piece's place as fractions of the picture
    std::optional<DashboardChartData> chart;
};

struct DashboardLibrary {
    std::map<QString, DashboardCardPictures> cards;
    QImage topbar;
    QStringList missing;   // files that were looked for and could not be used

    static QImage image(const QString& path, int widthPixels);
    static DashboardLibrary decode(const QString& folder);
    // The pieces of `complete` for `parts`: the parts whose pixel rectangle is not empty, with their
    // pieces and frames (ids kept).
    static void cut(const QImage& complete, const DashboardChartData& chart, const std::vector<DashboardChartPart>& parts,
                    DashboardCardPictures& into);
    // `image` with its hue turned by `degrees` and its saturation multiplied by `saturation`, as the
    // usual linear colour matrices do it (luminance-preserving hue rotation, then saturation).
    static QImage tinted(const QImage& image, double degrees, double saturation);
};

} // namespace qm
