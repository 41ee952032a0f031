/*
 * Loads the staged dashboard's pictures from a folder, cuts the animated pieces and recolours
 * pictures. decode() reads the chart file first, because a card's chart decides whether its second
 * picture is looked for at all. Pieces are cut from the complete picture and kept beside the base
 * picture. A file that cannot be used is noted in `missing` and loading goes on with the rest.
 */
#include "DashboardLibrary.h"

#include "Core/OnboardingStage/DashboardScene.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace qm {

QImage DashboardLibrary::image(const QString& path, int widthPixels)
{
    if (!QFile::exists(path))
        return {};
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    const double w = size.width(), h = size.height();
    // The width is brought down to widthPixels, never up, but the box is given by the longer side.
    // A 1000 x 2000 picture at width 500 has ratio 0.5, so the box is 1000 x 1000 and the result
    // 500 x 1000.
    const int maxPixel = int(std::ceil(std::min(widthPixels / w, 1.0) * std::max(w, h)));
    if (maxPixel < std::max(size.width(), size.height()))
        reader.setScaledSize(size.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio));
    QImage picture = reader.read();
    if (picture.isNull())
        return {};
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The three lists grow together, so one index fits all of them. A part without a usable crop is
// left out of each, and after that a part's `id` may differ from its index.
void DashboardLibrary::cut(const QImage& complete, const DashboardChartData& chart,
                           const std::vector<DashboardChartPart>& parts, DashboardCardPictures& into)
{
    const int pw = complete.width(), ph = complete.height();
    for (const DashboardChartPart& part : parts) {
        const std::optional<QRect> r = DashboardChartPart::cropRect(part.rect, chart.width, chart.height, pw, ph);
        if (!r)
            continue;
        QImage piece = complete.copy(*r);
        if (piece.isNull())
            continue;
        into.parts.push_back(part);
        into.crops.push_back(std::move(piece));
        // Stored as fractions of the picture, so they hold at any display size: x = 200 in 800
        // pixels gives 0.25.
        into.cropFrames.emplace_back(double(r->x()) / pw, double(r->y()) / ph, double(r->width()) / pw,
                                     double(r->height()) / ph);
    }
}

DashboardLibrary DashboardLibrary::decode(const QString& folder)
{
    DashboardLibrary library;
    const QDir dir(folder);
    std::map<QString, DashboardChartData> charts;
    {
        QFile file(dir.filePath(QStringLiteral("charts-data.json")));
        std::optional<std::map<QString, DashboardChartData>> decoded;
        // Takes at most 4 MiB; a longer file arrives cut off.
        if (file.open(QIODevice::ReadOnly))
            decoded = DashboardChartData::decodeFile(file.read(4 << 20));
        if (decoded)
            charts = std::move(*decoded);
        else
            library.missing << QStringLiteral("charts-data.json");
    }
    for (const DashboardCardSpec& card : DashboardScene::cards()) {
        // A `w` of 0.25 asks for 700 pixels, while 0.1 would give 280 and is raised to 640.
        const int target = int(std::max(card.w * 2800, 640.0));
        const QString complete = QStringLiteral("l-%1.png").arg(card.name);
        const QImage picture = image(dir.filePath(complete), target);
        if (picture.isNull()) {
            library.missing << complete;
            continue;
        }
        DashboardCardPictures entry;
        entry.name = card.name;
        // The complete picture stands in as the base, so a card without usable chart pictures
        // still shows whole.
        entry.base = picture;
        const auto chart = charts.find(card.name);
        if (chart != charts.end()) {
            const QString baseName = QStringLiteral("b-%1.png").arg(card.name);
            const QImage base = image(dir.filePath(baseName), target);
            // The crop frames are fractions of the complete picture and fit the base only when
            // both have the same size. A base of another size is listed as missing too.
            if (!base.isNull() && base.size() == picture.size()) {
                entry.base = base;
                cut(picture, chart->second, DashboardChartPart::parts(card.name, chart->second), entry);
                entry.chart = chart->second;
            } else {
                library.missing << baseName;
            }
        }
        library.cards.emplace(card.name, std::move(entry));
    }
    library.topbar = image(dir.filePath(QStringLiteral("topbar.png")), 2800);
    if (library.topbar.isNull())
        library.missing << QStringLiteral("topbar.png");
    return library;
}

QImage DashboardLibrary::tinted(const QImage& image, double degrees, double saturation)
{
    // Whole turns at saturation 1 change nothing, so the picture goes back as it came, in its own
    // format.
    if (image.isNull() || (std::fmod(degrees, 360.0) == 0 && saturation == 1))
        return image;
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    // In both matrices each row sums to 1, so greys stay grey whatever the angle or saturation.
    const double hue[3][3] = {
        {0.213 + c * 0.787 - s * 0.213, 0.715 - c * 0.715 - s * 0.715, 0.072 - c * 0.072 + s * 0.928},
        {0.213 - c * 0.213 + s * 0.143, 0.715 + c * 0.285 + s * 0.140, 0.072 - c * 0.072 - s * 0.283},
        {0.213 - c * 0.213 - s * 0.787, 0.715 - c * 0.715 + s * 0.715, 0.072 + c * 0.928 + s * 0.072},
    };
    const double v = saturation;
    // At 1 this is the identity; at 0 the three rows are equal and the result is grey.
    const double sat[3][3] = {
        {0.213 + 0.787 * v, 0.715 - 0.715 * v, 0.072 - 0.072 * v},
        {0.213 - 0.213 * v, 0.715 + 0.285 * v, 0.072 - 0.072 * v},
        {0.213 - 0.213 * v, 0.715 - 0.715 * v, 0.072 + 0.928 * v},
    };
    // Saturation after the turn: one matrix, fixed point for the loop.
    int m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            double sum = 0;
            for (int j = 0; j < 3; ++j)
                sum += sat[r][j] * hue[j][k];
            // 4096 stands for 1.0, so a factor of 0.5 is stored as 2048.
            m[r][k] = int(std::lround(sum * 4096));
        }
    // Linear without offsets, so premultiplied pixels take it as they are.
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        // The non-const scanLine() detaches pixels still shared with `image`, so the caller's
        // picture is not changed.
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            const int alpha = qAlpha(p);
            if (alpha == 0)
                continue;
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            const auto channel = [&](const int* row) {
                // Adding 2048, half of 4096, makes the shift round to nearest. The upper bound is
                // alpha and not 255, because a premultiplied channel may not exceed its alpha.
                return std::clamp((row[0] * r + row[1] * g + row[2] * b + 2048) >> 12, 0, alpha);
            };
            line[x] = qRgba(channel(m[0]), channel(m[1]), channel(m[2]), alpha);
        }
    }
    return out;
}

} // namespace qm
