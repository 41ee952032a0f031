#pragma once

// One step of a batch-rename pipeline and a saved, named pipeline. A step carries every field
// whatever its kind; a kind reads only its own (see the README's table) and leaves the rest alone.
// Plain values: any thread may read them (the engine runs them on a worker).
//
// The stored form is a JSON object with exactly sixteen keys. Decoding is strict (a missing key, a
// wrong type or an unknown raw value fails the step) but bounded: start is clamped to 0...100000,
// padding to 1...8 and the trims to 0...200, so a stored number can neither overflow a sum nor ask
// for a huge string.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace qm {

struct RenameStep {
    enum class Kind { find, prefix, suffix, sequence, changeCase, trim, insertDate, pattern, setExtension };
    enum class CaseMode { lower, upper, title, sentence };
    enum class DateSource { modified, created, today };

    static constexpr qint64 startMax = 100000;
    static constexpr qint64 paddingMin = 1;
    static constexpr qint64 paddingMax = 8;
    static constexpr qint64 trimMax = 200;

    QUuid id;
    Kind kind = Kind::find;
    bool enabled = true;
    QString find;
    QString replace;
    bool useRegex = false;
    QString text;
    qint64 start = 1;
    qint64 padding = 3;
    CaseMode caseMode = CaseMode::lower;
    qint64 trimLeading = 0;
    qint64 trimTrailing = 0;
    QString dateFormat = QStringLiteral("yyyy-MM-dd");
    DateSource dateSource = DateSource::modified;
    QString separator = QStringLiteral("_");
    bool atEnd = true;

    bool operator==(const RenameStep&) const = default;

    // A new step of `kind` with a fresh id; a pattern step starts with the text "{name}".
    static RenameStep make(Kind kind);

    // The one line a step card shows under its title.
    QString summary() const;

    QJsonObject toJson() const;
    static std::optional<RenameStep> fromJson(const QJsonValue& value);

    // The numbers brought inside their ranges (the steppers' and the decoder's bounds).
    void clampNumbers();

    static QList<Kind> allKinds();
    static QString rawValue(Kind kind);
    static QString rawValue(CaseMode mode);
    static QString rawValue(DateSource source);
    static std::optional<Kind> kindFrom(const QString& raw);
    static std::optional<CaseMode> caseModeFrom(const QString& raw);
    static std::optional<DateSource> dateSourceFrom(const QString& raw);
    static QString label(Kind kind);
    static QString label(CaseMode mode);
    static QString label(DateSource source);
    // The symbol name of a kind, as the add-step menu and the card show it.
    static QString symbol(Kind kind);
};

struct RenameRecipe {
    QUuid id;
    QString name;
    QList<RenameStep> steps;

    bool operator==(const RenameRecipe&) const = default;

    QJsonObject toJson() const;
    static std::optional<RenameRecipe> fromJson(const QJsonValue& value);
};

} // namespace qm
