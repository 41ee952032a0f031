/*
 * Converts rename steps and recipes to and from JSON and supplies the texts shown for them. Three
 * tables tie the enum values to their stored spelling and serve both directions, so writing and
 * reading agree. Reading is strict about presence and type: a step with a missing, mistyped or
 * unknown value yields nothing, and one such step rejects its whole recipe. Whole numbers that
 * decode but lie outside a field's range are pulled into it instead.
 */
#include "Core/Rename/RenameStep.h"

#include "Core/Settings/StoreFormat.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>
#include <array>
#include <cmath>

namespace qm {

namespace {

QString stepText(const char* text)
{
    return QCoreApplication::translate("RenameStep", text);
}

// Looks for an exact match, case included. An unknown spelling gives none rather than a default,
// so the caller can refuse the step.
template <typename E, std::size_t N>
std::optional<E> fromRaw(const QString& raw, const std::array<std::pair<E, const char*>, N>& table)
{
    for (const auto& [value, name] : table) {
        if (raw == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

// A value without a row gives empty text, which fromRaw will not find again, so such a step could
// be written but not read back.
template <typename E, std::size_t N>
QString toRaw(E value, const std::array<std::pair<E, const char*>, N>& table)
{
    for (const auto& [v, name] : table) {
        if (v == value)
            return QString::fromLatin1(name);
    }
    return {};
}

using K = RenameStep::Kind;
using C = RenameStep::CaseMode;
using D = RenameStep::DateSource;

// These spellings stand in saved recipes, so changing one makes the steps that use it unreadable.
// A new kind needs a row here and an array size one larger. The order of the rows is also the
// order allKinds returns.
constexpr std::array<std::pair<K, const char*>, 9> kindNames{{
    {K::find, "find"}, {K::prefix, "prefix"}, {K::suffix, "suffix"}, {K::sequence, "sequence"},
    {K::changeCase, "changeCase"}, {K::trim, "trim"}, {K::insertDate, "insertDate"}, {K::pattern, "pattern"},
    {K::setExtension, "setExtension"},
}};
constexpr std::array<std::pair<C, const char*>, 4> caseNames{{
    {C::lower, "lower"}, {C::upper, "upper"}, {C::title, "title"}, {C::sentence, "sentence"},
}};
constexpr std::array<std::pair<D, const char*>, 3> sourceNames{{
    {D::modified, "modified"}, {D::created, "created"}, {D::today, "today"},
}};

// A JSON integer: a number without a fractional part, within what a double holds exactly.
std::optional<qint64> integer(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // 2.0 passes and 2.5 does not. The bound lies just under 2 to the power of 53, about 9.007e15,
    // up to which a double holds each integer exactly; it also keeps the cast below in range.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e15)
        return std::nullopt;
    return qint64(d);
}

} // namespace

RenameStep RenameStep::make(Kind kind)
{
    RenameStep step;
    step.id = QUuid::createUuid();
    step.kind = kind;
    // A new pattern step starts with the token for the current name, so adding it changes nothing
    // until the user edits it.
    if (kind == Kind::pattern)
        step.text = QStringLiteral("{name}");
    return step;
}

// Brings each number into its allowed range, so a negative trim count becomes 0. The step is
// changed in place, and fromJson calls this on whatever it has read.
void RenameStep::clampNumbers()
{
    start = std::clamp<qint64>(start, 0, startMax);
    padding = std::clamp<qint64>(padding, paddingMin, paddingMax);
    trimLeading = std::clamp<qint64>(trimLeading, 0, trimMax);
    trimTrailing = std::clamp<qint64>(trimTrailing, 0, trimMax);
}

QString RenameStep::summary() const
{
    // Used by the numbering case only; a date has its own wording for the same choice, because no
    // digit count comes before it.
    const QString placeAtEnd = atEnd ? stepText(" digits, at the end") : stepText(" digits, at the start");
    switch (kind) {
    case Kind::find:
        // An empty search text is shown as an ellipsis, so the quotes are not left with nothing
        // between them.
        return stepText("Replace “") + (find.isEmpty() ? QStringLiteral("…") : find) + stepText("” with “") + replace
             + (useRegex ? stepText("” · regular expression") : QStringLiteral("”"));
    case Kind::prefix: return stepText("Put “") + text + stepText("” in front");
    case Kind::suffix: return stepText("Put “") + text + stepText("” at the end");
    case Kind::sequence:
        // Start 1, padding 3 and atEnd set read as "Number from 1, 3 digits, at the end".
        return stepText("Number from ") + QString::number(start) + QStringLiteral(", ") + QString::number(padding) + placeAtEnd;
    case Kind::changeCase: return label(caseMode);
    case Kind::trim:
        return stepText("Remove ") + QString::number(trimLeading) + stepText(" from the start and ") + QString::number(trimTrailing)
             + stepText(" from the end");
    case Kind::insertDate:
        return dateFormat + QStringLiteral(" (") + label(dateSource) + (atEnd ? stepText(") at the end") : stepText(") at the start"));
    // On its own an empty pattern leaves an empty base, for which the engine goes back to the
    // item's original one. Showing {name} describes that outcome.
    case Kind::pattern: return text.isEmpty() ? QStringLiteral("{name}") : text;
    case Kind::setExtension:
        // An empty text is worded as leaving the extension, which matches the engine: it skips the
        // step then.
        return text.isEmpty() ? stepText("Leave the extension") : stepText("Change the extension to .") + text;
    }
    return {};
}

QJsonObject RenameStep::toJson() const
{
    // All fields are written whatever the kind, because fromJson asks for each of them. Settings
    // that belong to another kind therefore survive a round trip too.
    return QJsonObject{
        {QStringLiteral("id"), StoreFormat::uuidText(id)},
        {QStringLiteral("kind"), rawValue(kind)},
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("find"), find},
        {QStringLiteral("replace"), replace},
        {QStringLiteral("useRegex"), useRegex},
        {QStringLiteral("text"), text},
        {QStringLiteral("start"), double(start)},
        {QStringLiteral("padding"), double(padding)},
        {QStringLiteral("caseMode"), rawValue(caseMode)},
        {QStringLiteral("trimLeading"), double(trimLeading)},
        {QStringLiteral("trimTrailing"), double(trimTrailing)},
        {QStringLiteral("dateFormat"), dateFormat},
        {QStringLiteral("dateSource"), rawValue(dateSource)},
        {QStringLiteral("separator"), separator},
        {QStringLiteral("atEnd"), atEnd},
    };
}

std::optional<RenameStep> RenameStep::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    // These readers convert nothing: the text "3" is not taken for a number, nor 1 for a flag. A
    // missing key gives an undefined value, which fails the same type tests, so missing and
    // mistyped end alike.
    const auto string = [&o](const char* key) -> std::optional<QString> {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    const auto flag = [&o](const char* key) -> std::optional<bool> {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt;
    };
    const auto number = [&o](const char* key) { return integer(o.value(QLatin1String(key))); };

    const auto id = string("id");
    const auto kind = string("kind");
    const auto caseMode = string("caseMode");
    const auto dateSource = string("dateSource");
    const auto enabled = flag("enabled");
    const auto useRegex = flag("useRegex");
    const auto atEnd = flag("atEnd");
    const auto find = string("find");
    const auto replace = string("replace");
    const auto text = string("text");
    const auto dateFormat = string("dateFormat");
    const auto separator = string("separator");
    const auto start = number("start");
    const auto padding = number("padding");
    const auto trimLeading = number("trimLeading");
    const auto trimTrailing = number("trimTrailing");
    // One absent field is enough to refuse the step. Adding a field to this test would also refuse
    // each step that was saved without it.
    if (!id || !kind || !caseMode || !dateSource || !enabled || !useRegex || !atEnd || !find || !replace || !text
        || !dateFormat || !separator || !start || !padding || !trimLeading || !trimTrailing)
        return std::nullopt;
    // The texts are present by now, but they must also name something known: a well-formed id and
    // a spelling from each of the three tables.
    const auto uuid = StoreFormat::parseUuid(*id);
    const auto k = kindFrom(*kind);
    const auto c = caseModeFrom(*caseMode);
    const auto d = dateSourceFrom(*dateSource);
    if (!uuid || !k || !c || !d)
        return std::nullopt;

    RenameStep step;
    step.id = *uuid;
    step.kind = *k;
    step.enabled = *enabled;
    step.find = *find;
    step.replace = *replace;
    step.useRegex = *useRegex;
    step.text = *text;
    step.start = *start;
    step.padding = *padding;
    step.caseMode = *c;
    step.trimLeading = *trimLeading;
    step.trimTrailing = *trimTrailing;
    step.dateFormat = *dateFormat;
    step.dateSource = *d;
    step.separator = *separator;
    step.atEnd = *atEnd;
    // Comes after the assignments because it works on the fields of the step. A stored number that
    // is too large is thus corrected and does not cost the user the recipe.
    step.clampNumbers();
    return step;
}

QList<RenameStep::Kind> RenameStep::allKinds()
{
    QList<Kind> out;
    // Reading the kinds from the table keeps this list complete as rows are added.
    for (const auto& [kind, name] : kindNames)
        out.append(kind);
    return out;
}

// The enum type of the argument picks the overload and with it the table, so a caller cannot mix
// up the spellings of two enums.
QString RenameStep::rawValue(Kind kind) { return toRaw(kind, kindNames); }
QString RenameStep::rawValue(CaseMode mode) { return toRaw(mode, caseNames); }
QString RenameStep::rawValue(DateSource source) { return toRaw(source, sourceNames); }
std::optional<RenameStep::Kind> RenameStep::kindFrom(const QString& raw) { return fromRaw(raw, kindNames); }
std::optional<RenameStep::CaseMode> RenameStep::caseModeFrom(const QString& raw) { return fromRaw(raw, caseNames); }
std::optional<RenameStep::DateSource> RenameStep::dateSourceFrom(const QString& raw) { return fromRaw(raw, sourceNames); }

QString RenameStep::label(Kind kind)
{
    // There is no default branch, so a compiler that checks switches over enums can point out a
    // kind without a label. The return after it serves values outside the enum.
    switch (kind) {
    case Kind::find: return stepText("Find and replace");
    case Kind::prefix: return stepText("Add prefix");
    case Kind::suffix: return stepText("Add suffix");
    case Kind::sequence: return stepText("Number the files");
    case Kind::changeCase: return stepText("Change case");
    case Kind::trim: return stepText("Trim characters");
    case Kind::insertDate: return stepText("Insert date");
    case Kind::pattern: return stepText("Name from a pattern");
    case Kind::setExtension: return stepText("Change extension");
    }
    return {};
}

QString RenameStep::label(CaseMode mode)
{
    switch (mode) {
    case CaseMode::lower: return stepText("lower case");
    case CaseMode::upper: return stepText("UPPER CASE");
    case CaseMode::title: return stepText("Title Case");
    case CaseMode::sentence: return stepText("Sentence case");
    }
    return {};
}

QString RenameStep::label(DateSource source)
{
    switch (source) {
    case DateSource::modified: return stepText("date modified");
    case DateSource::created: return stepText("date created");
    case DateSource::today: return stepText("today");
    }
    return {};
}

QString RenameStep::symbol(Kind kind)
{
    // These are identifiers and not text for the reader, so unlike the labels they are not
    // translated.
    switch (kind) {
    case Kind::find: return QStringLiteral("magnifyingglass");
    case Kind::prefix: return QStringLiteral("text.insert");
    case Kind::suffix: return QStringLiteral("text.append");
    case Kind::sequence: return QStringLiteral("list.number");
    case Kind::changeCase: return QStringLiteral("textformat");
    case Kind::trim: return QStringLiteral("scissors");
    case Kind::insertDate: return QStringLiteral("calendar");
    case Kind::pattern: return QStringLiteral("curlybraces");
    case Kind::setExtension: return QStringLiteral("doc.badge.gearshape");
    }
    return {};
}

// ---- recipes ----

QJsonObject RenameRecipe::toJson() const
{
    // A JSON array keeps its order, and the order of the steps is part of what a recipe means.
    QJsonArray list;
    for (const RenameStep& step : steps)
        list.append(step.toJson());
    return QJsonObject{{QStringLiteral("id"), StoreFormat::uuidText(id)}, {QStringLiteral("name"), name},
                       {QStringLiteral("steps"), list}};
}

std::optional<RenameRecipe> RenameRecipe::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(QStringLiteral("id"));
    const QJsonValue name = o.value(QStringLiteral("name"));
    const QJsonValue steps = o.value(QStringLiteral("steps"));
    // The list of steps must be present, but it may be empty; such a recipe is accepted with no
    // steps.
    if (!id.isString() || !name.isString() || !steps.isArray())
        return std::nullopt;
    const auto uuid = StoreFormat::parseUuid(id.toString());
    if (!uuid)
        return std::nullopt;
    RenameRecipe recipe{*uuid, name.toString(), {}};
    for (const QJsonValue& s : steps.toArray()) {
        auto step = RenameStep::fromJson(s);
        // Skipping just the bad step would leave a pipeline that gives other names than the saved
        // one, so the whole recipe is refused. The store then notes the loss and keeps the stored
        // bytes aside.
        if (!step)
            return std::nullopt;
        recipe.steps.append(std::move(*step));
    }
    return recipe;
}

} // namespace qm
