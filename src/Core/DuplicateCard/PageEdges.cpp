/*
 * Reads line art from JSON and cuts it into pieces for drawing. load() picks one source and hands
 * its bytes to parse(), which gives up on the first malformed part it meets. shared() runs load()
 * once and keeps the outcome, a failure included, until the process ends. chunks() and lineWidth()
 * hold no state and turn the fractional points into shapes for whatever rectangle they are given.
 */
#include "Core/DuplicateCard/PageEdges.h"

#include "Platform/StoredFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <mutex>

namespace qm::PageEdges {

std::optional<Lines> parse(const QByteArray& json)
{
    if (json.size() > maxFileBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    Lines lines;
    qsizetype count = 0;
    for (const QJsonValue& line : doc.array()) {
        if (!line.isArray())
            return std::nullopt;
        QList<Point> points;
        for (const QJsonValue& point : line.toArray()) {
            if (!point.isArray())
                return std::nullopt;
            const QJsonArray numbers = point.toArray();
            for (const QJsonValue& n : numbers)
                if (!n.isDouble())
                    return std::nullopt;
            // A point with fewer than two numbers is passed over and not counted; its polyline
            // goes on without it, and may end up empty.
            if (numbers.size() < 2)
                continue;
            if (++count > maxPoints)
                return std::nullopt;
            points.append({numbers[0].toDouble(), numbers[1].toDouble(), numbers.size() > 2 ? numbers[2].toDouble() : 0.0});
        }
        lines.append(points);
    }
    return lines;
}

std::optional<Lines> load(const QString& bundle, const QString& folder)
{
    const QString name = QStringLiteral("duplicates-edges.json");
    if (!bundle.isEmpty()) {
        QFile own(bundle + QLatin1Char('/') + name);
        // A bundled file that exists settles the choice: if it is too large or cannot be opened,
        // the folder is not tried.
        if (own.exists()) {
            if (own.size() > maxFileBytes || !own.open(QIODevice::ReadOnly))
                return std::nullopt;
            // One byte more than the cap is asked for, so a file that grew after the size check is
            // refused by parse() instead of being cut short.
            return parse(own.read(maxFileBytes + 1));
        }
    }
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir())
        return std::nullopt;
    const StoredFile::Contents read = StoredFile::read(folder + QLatin1Char('/') + name, maxFileBytes);
    if (read.status != StoredFile::Status::Opened || read.tooLarge)
        return std::nullopt;
    return parse(read.bytes);
}

const std::optional<Lines>& shared()
{
    static std::optional<Lines> lines;
    static std::once_flag once;
    std::call_once(once, [] {
        lines = load(QStringLiteral(":/quillmoor/art"), qEnvironmentVariable("QUILLMOOR_ART_DIR"));
    });
    return lines;
}

QList<Chunk> chunks(const Lines& lines, const QRectF& rect)
{
    QList<Chunk> out;
    const auto at = [&](const Point& p) {
        return QPointF(rect.left() + p.x * rect.width(), rect.top() + p.y * rect.height());
    };
    for (const QList<Point>& line : lines) {
        const qsizetype n = line.size();
        for (qsizetype i = 0; i + 1 < n;) {
            // Each chunk starts on the point where the last one ended, so the drawn line has no
            // gaps: 8 points give points 0 to 5, then 5 to 7. A polyline of 0 or 1 points gives no
            // chunk, which also keeps m - i at 1 or more for the mean.
            const qsizetype m = std::min(i + 5, n - 1);
            Chunk chunk;
            double warm = 0;
            chunk.points.append(at(line[i]));
            for (qsizetype j = i + 1; j <= m; ++j) {
                chunk.points.append(at(line[j]));
                warm += line[j].warm;
            }
            chunk.warmth = warm / double(m - i);
            out.append(chunk);
            i = m;
        }
    }
    return out;
}

double lineWidth(double rectWidth)
{
    // In proportion to the width, 3.4 at 1408, with a floor of 1.1 that takes over below a width
    // of about 455.
    return std::max(rectWidth / 1408 * 3.4, 1.1);
}

} // namespace qm::PageEdges
