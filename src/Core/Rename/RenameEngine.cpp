/*
 * Computes new names for a batch of items. Each path goes through proposeOne, which reads the
 * item's facts, splits its name, runs the enabled steps in order and cleans the result. Once the
 * whole batch has its proposals, markConflicts compares them with each other and with the disk. It
 * has to come last, because a name that is taken now may belong to an item that is itself getting
 * a new name. The cache of formatters and expressions belongs to one run and is passed down by
 * reference, so overlapping runs share no state.
 */
#include "Core/Rename/RenameEngine.h"

#include "Core/Format/ByteFormat.h"
#include "Platform/NativePath.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <vector>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <limits>
#include <map>
#include <memory>

namespace qm {

namespace {

QString renameEngineText(const char* text)
{
    return QCoreApplication::translate("RenameEngine", text);
}

// Both sides hold UTF-16, so the units are copied as they are. Passing the length keeps a NUL
// inside the text from ending it.
icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The comparison form of a name or path. Escaped bytes (not UTF-8) are left exactly as they are.
QString key(const QString& text)
{
    // Keys serve comparing and hashing only. Names that are shown and paths that go to the disk
    // keep their own form.
    return NativePath::hasEscapes(text) ? text : text.normalized(QString::NormalizationForm_C);
}

QString parentOf(const QString& path)
{
    // A slash at position 0 means the item lies in the root: "/a.txt" gives "/", while
    // "/docs/a.txt" gives "/docs".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString joined(const QString& folder, const QString& name)
{
    // Without the special case the root and "a" would join to "//a", which does not equal the key
    // of "/a" when holders are looked up.
    return folder == QLatin1String("/") ? QLatin1Char('/') + name : folder + QLatin1Char('/') + name;
}

bool lstatOf(const QString& path, struct stat& st)
{
    // lstat looks at the entry itself, so a link whose target is gone still counts as occupying
    // its name.
    return ::lstat(NativePath::encode(path).constData(), &st) == 0;
}

// What one run makes once and reuses for every item: a date formatter per distinct pattern (ICU,
// Unicode patterns, en_US_POSIX, the local zone) and a compiled expression per typed pattern.
class Formatters {
public:
    // The map key is the pattern as typed, without the limit prefix. A std::map does not move its
    // entries, so the returned reference stays valid while further patterns are added.
    const QRegularExpression& regex(const QString& pattern)
    {
        auto it = m_regexes.find(pattern);
        if (it == m_regexes.end()) {
            // The limit bounds each match attempt; a pattern that hits it matches nothing.
            QRegularExpression re(QStringLiteral("(*LIMIT_MATCH=%1)").arg(RenameEngine::regexMatchLimit) + pattern);
            re.optimize();
            it = m_regexes.emplace(pattern, std::move(re)).first;
        }
        return it->second;
    }

    QString format(const QDateTime& date, const QString& pattern)
    {
        auto it = m_byPattern.find(pattern);
        if (it == m_byPattern.end()) {
            UErrorCode status = U_ZERO_ERROR;
            auto formatter = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), icu::Locale("en_US_POSIX"), status);
            // A pattern ICU refuses is stored as a null formatter. It is then tried once per run,
            // and each later request for it gives empty text straight away.
            if (U_FAILURE(status))
                formatter.reset();
            it = m_byPattern.emplace(pattern, std::move(formatter)).first;
        }
        if (!it->second)
            return {};
        icu::UnicodeString out;
        // UDate counts milliseconds since 1970 as a double, the same unit and origin Qt gives, so
        // nothing has to be converted.
        it->second->format(UDate(date.toMSecsSinceEpoch()), out);
        return fromIcu(out);
    }

private:
    std::map<QString, std::unique_ptr<icu::SimpleDateFormat>> m_byPattern;
    std::map<QString, QRegularExpression> m_regexes;
};

// What the steps may ask about one item, read once before the first step so that all of them see
// the same values. The index is the zero-based position in the batch and drives the numbering.
struct Facts {
    QString path;
    qint64 index = 0;
    QDateTime modified;
    QDateTime created;
    qint64 bytes = 0;
    bool isFolder = false;
};

QDateTime fromStatx(const struct statx_timestamp& t)
{
    // 5 seconds and 250,000,000 nanoseconds give 5250 ms; anything below a millisecond is dropped.
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
}

// One statx per item, never following a link (the link itself is what gets renamed). An item that
// cannot be read counts as a file of 0 bytes dated now.
Facts readFacts(const QString& path, qint64 index, const QDateTime& now)
{
    Facts f;
    f.path = path;
    f.index = index;
    f.modified = now;
    f.created = now;
    struct statx sx {};
    if (::statx(AT_FDCWD, NativePath::encode(path).constData(), AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_SIZE | STATX_BLOCKS | STATX_MTIME | STATX_BTIME, &sx) != 0)
        return f;
    // The kernel reports in stx_mask which fields it really filled, so each one is tested there
    // before it is used.
    f.isFolder = (sx.stx_mask & STATX_TYPE) && S_ISDIR(sx.stx_mode);
    if (sx.stx_mask & STATX_MTIME)
        f.modified = fromStatx(sx.stx_mtime);
    // Not every file system records a creation time. The modification date stands in for it, which
    // is why this line must follow the one that sets that date.
    f.created = (sx.stx_mask & STATX_BTIME) ? fromStatx(sx.stx_btime) : f.modified;
    // stx_blocks counts units of 512 bytes whatever the block size of the file system, so 8 blocks
    // give 4096 bytes.
    if (sx.stx_mask & STATX_SIZE)
        f.bytes = qint64(sx.stx_size);
    else if (sx.stx_mask & STATX_BLOCKS)
        f.bytes = qint64(sx.stx_blocks) * 512;
    return f;
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 out = 0;
    // A sum overflows only when both operands have the same sign, so the sign of b tells which end
    // was passed. The result sticks at that end instead of wrapping round to the other.
    return __builtin_add_overflow(a, b, &out) ? (b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min())
                                             : out;
}

QString padded(qint64 n, qint64 digits)
{
    const QString text = QString::number(n);
    const qint64 width = std::min<qint64>(digits, RenameStep::paddingMax);
    // Digits are added but never cut: 7 at width 3 gives 007, and 1234 at width 3 stays 1234.
    // Negative numbers are left as they are, since zeros would land before the minus sign.
    if (n < 0 || width < 2 || text.size() >= width)
        return text;
    return QString(width - text.size(), QLatin1Char('0')) + text;
}

// Splits text into what a reader sees as single characters, so a letter with combining marks or an
// emoji made of several code points is trimmed or capitalised as one unit. Joining the pieces
// gives the text back.
QStringList graphemes(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype to = finder.position();
        if (to > from)
            out.append(text.mid(from, to - from));
        from = to;
    }
    return out;
}

QString titleCase(const QString& text)
{
    icu::UnicodeString u = toIcu(text);
    // The root locale keeps the result independent of the user's language. With a null iterator
    // ICU finds the word starts by itself.
    u.toTitle(nullptr, icu::Locale::getRoot());
    return fromIcu(u);
}

QString changeCase(const QString& base, RenameStep::CaseMode mode)
{
    switch (mode) {
    case RenameStep::CaseMode::lower: return base.toLower();
    case RenameStep::CaseMode::upper: return base.toUpper();
    case RenameStep::CaseMode::title: return titleCase(base);
    case RenameStep::CaseMode::sentence: {
        // Everything is lowered first, then the first grapheme is raised: "MY FILE" becomes "my
        // file" and then "My file". The tail is cut by the length of the lowered piece, because
        // raising can lengthen it (ß becomes SS).
        const QString lower = base.toLower();
        const QStringList parts = graphemes(lower);
        return parts.isEmpty() ? lower : parts.first().toUpper() + lower.mid(parts.first().size());
    }
    }
    return base;
}

QString trimmed(const QString& base, qint64 leading, qint64 trailing)
{
    QStringList parts = graphemes(base);
    // Both counts are capped by what is left, the trailing one after the leading one has been
    // taken. "abcde" with 3 and 4 loses "abc", then "de", and ends empty. An empty base is dealt
    // with in proposeOne.
    if (leading >= 1)
        parts.remove(0, std::min<qsizetype>(leading, parts.size()));
    if (trailing >= 1)
        parts.remove(parts.size() - std::min<qsizetype>(trailing, parts.size()), std::min<qsizetype>(trailing, parts.size()));
    return parts.join(QString());
}

QString regexReplaced(const QString& base, const RenameStep& step, Formatters& cache, const CancelToken& cancel)
{
    const QRegularExpression& re = cache.regex(step.find);
    // An expression that does not compile, as happens halfway through typing one, leaves the name
    // alone.
    if (!re.isValid())
        return base;
    QString out;
    qsizetype last = 0;
    // Text between matches is copied and each match gives way to the expanded template: "a1b2"
    // with \d and "[$0]" becomes "a[1]b[2]".
    QRegularExpressionMatchIterator it = re.globalMatch(base);
    while (it.hasNext()) {
        // The text built so far is dropped. What is returned here does not reach the caller, as
        // the same token is tested again before preview answers.
        if (isCancelled(cancel))
            return base;
        const QRegularExpressionMatch match = it.next();
        out += base.mid(last, match.capturedStart() - last);
        out += RenameEngine::expandTemplate(step.replace, match.capturedTexts());
        last = match.capturedEnd();
    }
    return out + base.mid(last);
}

QString sizeToken(qint64 bytes)
{
    // Makes the size text fit for a name: "1.2 MB" would become "1-2MB". A point left in could
    // later be read as the start of an extension.
    QString text = ByteFormat::string(bytes);
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.replace(QLatin1Char(','), QLatin1Char('-'));
    text.replace(QLatin1Char('.'), QLatin1Char('-'));
    return text;
}

QString expand(const QString& pattern, const QString& stem, const QString& ext, const RenameStep& step,
               const Facts& facts, Formatters& formatters)
{
    // A start of 5 gives the third item, whose index is 2, the number 7.
    const qint64 n = saturatingAdd(std::max<qint64>(step.start, 0), facts.index);
    QString out = pattern;
    // The value comes as a callable, so a date is formatted or a parent looked up only when the
    // pattern contains the token.
    const auto put = [&out](const char* token, const auto& value) {
        if (out.contains(QLatin1String(token)))
            out.replace(QLatin1String(token), value());
    };
    put("{name}", [&] { return stem; });
    put("{ext}", [&] { return ext; });
    // The braces belong to the token, so "{n}" is not found inside "{nn}" or "{nnn}" and the three
    // need no particular order.
    put("{nnn}", [&] { return padded(n, 3); });
    put("{nn}", [&] { return padded(n, 2); });
    put("{n}", [&] { return QString::number(n); });
    put("{date}", [&] { return formatters.format(facts.modified, QStringLiteral("yyyy-MM-dd")); });
    put("{created}", [&] { return formatters.format(facts.created, QStringLiteral("yyyy-MM-dd")); });
    // There is no colon between hours and minutes, since sanitise would turn it into a dash.
    put("{time}", [&] { return formatters.format(facts.modified, QStringLiteral("HHmm")); });
    // An item directly in the root gets an empty text: its parent is "/", and nothing follows that
    // slash.
    put("{parent}", [&] { return nameOf(parentOf(facts.path)); });
    put("{size}", [&] { return sizeToken(facts.bytes); });
    return out;
}

// Applies one step to the base. The extension is passed in for the {ext} token only; proposeOne
// changes it itself, so the setExtension case merely hands the base back.
QString applyStep(const RenameStep& step, const QString& base, const QString& ext, const Facts& facts,
                  Formatters& formatters, const RenameEngine::Run& run)
{
    switch (step.kind) {
    case RenameStep::Kind::find:
        // An empty search text would match at every position and insert the replacement between
        // all characters, so it counts as nothing to do.
        if (step.find.isEmpty())
            return base;
        if (step.useRegex)
            return regexReplaced(base, step, formatters, run.cancel);
        return QString(base).replace(step.find, step.replace, Qt::CaseSensitive);
    case RenameStep::Kind::prefix: return step.text + base;
    case RenameStep::Kind::suffix: return base + step.text;
    case RenameStep::Kind::sequence: {
        // With start 1, padding 3, separator "-" and atEnd set, the third item "photo" becomes
        // "photo-003".
        const QString digits = padded(saturatingAdd(std::max<qint64>(step.start, 0), facts.index), step.padding);
        return step.atEnd ? base + step.separator + digits : digits + step.separator + base;
    }
    case RenameStep::Kind::changeCase: return changeCase(base, step.caseMode);
    case RenameStep::Kind::trim: return trimmed(base, step.trimLeading, step.trimTrailing);
    case RenameStep::Kind::insertDate: {
        // Today comes from the run and not from the clock, so a batch that runs past midnight
        // still gets one date throughout.
        const QDateTime date = step.dateSource == RenameStep::DateSource::modified ? facts.modified
                             : step.dateSource == RenameStep::DateSource::created  ? facts.created
                                                                                   : run.now;
        const QString text =
            formatters.format(date, step.dateFormat.isEmpty() ? QStringLiteral("yyyy-MM-dd") : step.dateFormat);
        return step.atEnd ? base + step.separator + text : text + step.separator + base;
    }
    case RenameStep::Kind::pattern: return expand(step.text, base, ext, step, facts, formatters);
    case RenameStep::Kind::setExtension: return base;
    }
    return base;
}

QString newExtension(const QString& text)
{
    // Takes what a user may type: ".jpg" and " jpg. " both give "jpg". Only the ends are stripped,
    // so "tar.gz" keeps its inner dot. Text made of dots and spaces alone gives an empty
    // extension, and the name is then built without one.
    QString out = text;
    const auto trimmable = [](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(' '); };
    while (!out.isEmpty() && trimmable(out.front()))
        out.remove(0, 1);
    while (!out.isEmpty() && trimmable(out.back()))
        out.chop(1);
    out.replace(QLatin1Char('/'), QLatin1Char('-'));
    out.replace(QLatin1Char(':'), QLatin1Char('-'));
    return out;
}

RenameCandidate proposeOne(const QList<RenameStep>& steps, const QString& path, qint64 index, Formatters& formatters,
                           const RenameEngine::Run& run)
{
    const Facts facts = readFacts(path, index, run.now);
    const QString name = nameOf(path);
    const RenameEngine::Split first = RenameEngine::split(name, facts.isFolder);
    QString base = first.base;
    QString ext = first.ext;
    // Steps build on each other: each gets the base the one before it left, and a pattern sees the
    // extension as changed so far. Reordering the list can therefore change the result.
    for (const RenameStep& step : steps) {
        if (step.kind == RenameStep::Kind::setExtension) {
            // A folder's whole name is its base, so an extension step does not apply to it. An
            // empty text means leaving the extension alone, not removing it.
            if (!facts.isFolder && !step.text.isEmpty())
                ext = newExtension(step.text);
            continue;
        }
        base = applyStep(step, base, ext, facts, formatters, run);
    }
    RenameCandidate c{path, name, name, std::nullopt};
    // Compared before cleaning, so a name the steps left alone is not cleaned either: "a:b.txt"
    // keeps its colon as long as nothing else changes.
    if (key(base) == key(first.base) && key(ext) == key(first.ext))
        return c;
    // The current name decides whether the item stays hidden. ".bashrc" with the prefix "my"
    // becomes ".my.bashrc", while a visible file does not turn hidden because a step put a dot in
    // front.
    const bool keepDot = first.base.startsWith(QLatin1Char('.'));
    QString newBase = RenameEngine::sanitise(base, keepDot);
    // The steps may leave nothing usable, for example after trimming away all characters. The base
    // the item started with is used then, so a changed extension still takes effect.
    if (newBase.isEmpty())
        newBase = RenameEngine::sanitise(first.base, keepDot);
    QString proposed = ext.isEmpty() ? newBase : newBase + QLatin1Char('.') + ext;
    // A proposal that differs only in its Unicode form is set back to the exact original. Later
    // tests compare the two strings directly and would otherwise count it as a change.
    if (proposed.isEmpty() || key(proposed) == key(name))
        proposed = name;
    c.proposed = proposed;
    return c;
}

// Members of cycles of the "takes the name of" relation: two items trading names, or a rotation.
QSet<int> namesInASwap(const QList<RenameCandidate>& list, const QHash<QString, int>& holderOf)
{
    const int count = int(list.size());
    // next[i] is the position of the item whose present name item i wants, or -1 when nobody in
    // the batch holds it or its holder is staying. Each item points to at most one other, so
    // following the links is a plain walk without branches.
    QList<int> next(count, -1);
    for (int i = 0; i < count; ++i) {
        const RenameCandidate& c = list[i];
        if (c.proposed == c.original)
            continue;
        const int j = holderOf.value(key(joined(parentOf(c.path), c.proposed)), -1);
        if (j >= 0 && list[j].proposed != list[j].original)
            next[i] = j;
    }
    enum State : char { unvisited, onPath, done };
    std::vector<State> state(size_t(count), unvisited);
    QSet<int> members;
    for (int s = 0; s < count; ++s) {
        if (state[s] != unvisited)
            continue;
        QList<int> trail;
        int at = s;
        // The walk stops at an item that was seen before or at the end of a chain. Each item is
        // entered once, so the time grows with the size of the batch.
        while (at >= 0 && state[at] == unvisited) {
            state[at] = onPath;
            trail.append(at);
            at = next[at];
        }
        // Meeting an item of the current trail closes a cycle, which starts where that item first
        // appears. With links 0 to 1, 1 to 2 and 2 to 1 the trail is 0, 1, 2, and only 1 and 2 are
        // members; 0 merely leads in.
        if (at >= 0 && state[at] == onPath) {
            for (qsizetype k = trail.indexOf(at); k < trail.size(); ++k)
                members.insert(trail[k]);
        }
        // Finished items must not stay onPath, or a later walk that runs into them would take them
        // for its own trail and report a false cycle.
        for (int t : std::as_const(trail))
            state[t] = done;
    }
    return members;
}

// Gives each item at most one reason, from the first test that fails. A result of false means the
// run was cancelled and the list is only partly marked.
bool markConflicts(QList<RenameCandidate>& list, const CancelToken& cancel)
{
    QHash<QString, int> holderOf;
    for (int i = int(list.size()) - 1; i >= 0; --i)
        holderOf[key(list[i].path)] = i;   // a path listed twice: the first position wins
    const QSet<int> swaps = namesInASwap(list, holderOf);

    // Maps each folder and proposed name to the first item that claims it. Items that keep their
    // name claim it as well, so a later proposal for the same name is caught here without looking
    // at the disk.
    QHash<QString, int> claimed;
    for (int i = 0; i < list.size(); ++i) {
        if ((i & 63) == 0 && isCancelled(cancel))
            return false;
        RenameCandidate& c = list[i];
        const QString folder = parentOf(c.path);
        // The name is lowered but the folder is not: "A.txt" and "a.txt" in one folder clash, even
        // where the file system could hold both.
        const QString claim = key(folder) + QLatin1Char('/') + key(c.proposed).toLower();
        if (const auto j = claimed.constFind(claim); j != claimed.cend()) {
            c.conflict = renameEngineText("same name as ") + list[*j].original;
            continue;
        }
        claimed.insert(claim, i);
        if (key(c.proposed) == key(c.original))
            continue;
        // The limit applies to encoded bytes, not characters: 130 times é is 260 bytes in UTF-8
        // and goes over it.
        if (NativePath::encode(c.proposed).size() > RenameEngine::nameByteLimit) {
            c.conflict = renameEngineText("the name is too long");
            continue;
        }
        // The system would cut the name at the NUL and give the item what comes before it.
        if (c.proposed.contains(QChar(0))) {
            c.conflict = renameEngineText("the name contains a null character");
            continue;
        }
        const QString target = joined(folder, c.proposed);
        struct stat targetInfo {};
        const bool exists = lstatOf(target, targetInfo);
        // A change of case only: nothing to check when the new name is free or is this very item
        // (a file system that ignores case). Beside another item of that name it is a normal clash.
        if (key(target).compare(key(c.path), Qt::CaseInsensitive) == 0) {
            struct stat own {};
            if (!exists || (lstatOf(c.path, own) && own.st_dev == targetInfo.st_dev && own.st_ino == targetInfo.st_ino))
                continue;
        }
        if (!exists)
            continue;
        // The name is taken on disk, so its holder decides. One outside the batch, or one that
        // keeps its name, blocks it. In a chain such as a to b and b to c the holder moves away,
        // and the renames can be applied from the free end. A cycle has no free end, so its
        // members are marked.
        const int h = holderOf.value(key(target), -1);
        if (h < 0 || key(list[h].proposed) == key(list[h].original))
            c.conflict = renameEngineText("a file with this name already exists");
        else if (swaps.contains(i))
            c.conflict = renameEngineText("swaps names with another file");
    }
    return true;
}

} // namespace

// Sorts the finished candidates into totals in one pass. A conflict is tested first, so such an
// item is counted there and kept out of the changing list even though its proposal differs.
RenamePreview RenamePreview::from(QList<RenameCandidate> candidates)
{
    RenamePreview p;
    p.candidates = std::move(candidates);
    for (const RenameCandidate& c : std::as_const(p.candidates)) {
        if (c.conflict)
            ++p.conflictCount;
        else if (c.proposed != c.original)
            p.changing.append(c);
    }
    return p;
}

RenameEngine::Split RenameEngine::split(const QString& name, bool isFolder)
{
    if (isFolder)
        return {name, {}};
    // Only the last dot counts: "a.tar.gz" splits into "a.tar" and "gz", while ".bashrc" and "v1.
    // final" stay whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot hides a file, it starts no extension; a trailing dot or a blank after the last
    // dot makes no extension either.
    if (dot <= 0 || dot == name.size() - 1)
        return {name, {}};
    const QString ext = name.mid(dot + 1);
    if (ext.contains(QLatin1Char(' ')))
        return {name, {}};
    return {name.left(dot), ext};
}

QString RenameEngine::sanitise(const QString& base, bool keepingLeadingDot)
{
    QString out = base;
    // A slash separates path parts, so one left in the name would point into another folder.
    out.replace(QLatin1Char('/'), QLatin1Char('-'));
    out.replace(QLatin1Char(':'), QLatin1Char('-'));
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype from = 0;
    qsizetype to = out.size();
    while (from < to && blank(out[from]))
        ++from;
    while (to > from && blank(out[to - 1]))
        --to;
    out = out.mid(from, to - from);
    // All leading dots go and at most one comes back, so "..x" ends as "x" or ".x". The names "."
    // and "..", which stand for folders, cannot come out; they end up empty.
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    if (keepingLeadingDot && !out.isEmpty())
        out.prepend(QLatin1Char('.'));
    return out;
}

QString RenameEngine::expandTemplate(const QString& replacement, const QStringList& captures)
{
    QString out;
    // Entry 0 is the whole match, so the highest group number is one less than the size.
    const qsizetype groups = captures.size() - 1;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        // "\$5" gives the plain text "$5". A backslash at the very end has nothing to escape and
        // is copied.
        if (c == QLatin1Char('\\') && i + 1 < replacement.size()) {
            out += replacement[++i];
        } else if (c == QLatin1Char('$') && i + 1 < replacement.size() && replacement[i + 1].isDigit()) {
            // With three groups "$12" is group 1 followed by the character 2, because 12 is above
            // 3. A number that names no group adds nothing.
            qsizetype group = replacement[++i].digitValue();
            // Further digits join the number while it still names a group ("$12" is group 12 only
            // when there are twelve).
            while (i + 1 < replacement.size() && replacement[i + 1].isDigit()
                   && group * 10 + replacement[i + 1].digitValue() <= groups)
                group = group * 10 + replacement[++i].digitValue();
            if (group <= groups)
                out += captures[group];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<QList<RenameCandidate>> RenameEngine::preview(const QList<RenameStep>& steps, const QStringList& paths,
                                                            const Run& run)
{
    QList<RenameStep> enabled;
    for (const RenameStep& step : steps) {
        if (step.enabled)
            enabled.append(step);
    }
    Formatters formatters;
    QList<RenameCandidate> out;
    out.reserve(paths.size());
    // The index counts positions in the given list, so numbering follows the caller's order.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (isCancelled(run.cancel))
            return std::nullopt;
        out.append(proposeOne(enabled, paths[i], i, formatters, run));
    }
    if (!markConflicts(out, run.cancel))
        return std::nullopt;
    return out;
}

QList<RenameCandidate> RenameEngine::preview(const QList<RenameStep>& steps, const QStringList& paths)
{
    return *preview(steps, paths, Run{});   // an uncancellable run always answers
}

} // namespace qm
