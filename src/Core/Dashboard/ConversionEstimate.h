#pragma once

// What converting older image and video formats to the modern codecs would save.

#include "Core/Index/IndexRecords.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

namespace ConversionEstimate {

enum class Target { heic, hevc };
QString rawValue(Target target);
QString label(Target target);

struct Rule {
    QString id;
    QStringList sources;   // lower-case extensions
    QString displayName;
    Target target = Target::heic;
    double factor = 1.0;   // size after conversion as a fraction of the size before
    bool operator==(const Rule&) const = default;
};

struct Figure {
    Rule rule;
    CategoryStat stat;
    qint64 estimatedAfter = 0;
    qint64 saving() const { return stat.bytes - estimatedAfter; }
    const QString& id() const { return rule.id; }
    bool operator==(const Figure&) const = default;
};

const QList<Rule>& rules();
const QHash<QString, Rule>& byExtension();
std::optional<Rule> rule(const QString& extension);

// Per-extension totals (any case) to the estimates that save at least `minimum`, largest saving
// first; equal savings keep the table order.
QList<Figure> figures(const QHash<QString, CategoryStat>& extensions, qint64 minimum);

QString names(const QList<Figure>& figures);
QString targets(const QList<Figure>& figures);

} // namespace ConversionEstimate

} // namespace qm
