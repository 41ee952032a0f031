/*
 * Converts a bulk event to and from a property list, and its kind to and from a stored name. The
 * id joins the directory with the number of the ten-minute slot it started in, so decode can
 * rebuild an absent id from the two required keys. Stored names stay fixed, while labels are
 * translated when asked for.
 */
#include "Core/History/BulkEvent.h"

#include "Core/Time/DayIndex.h"
#include "Platform/PropertyList.h"

#include <QCoreApplication>

#include <cmath>

namespace qm {

namespace BulkKinds {

namespace {
// Rows are looked up by the enum's integer value, so they must stay in the order of BulkKind. A
// new kind needs a row here and an entry in BulkKinds::all, or its stored name reads back as
// unknown.
struct Texts {
    const char* raw;
    const char* label;
};
constexpr Texts texts[] = {
    {"unpackedArchive", QT_TRANSLATE_NOOP("BulkKind", "unpacked archive")},
    {"copiedFolder", QT_TRANSLATE_NOOP("BulkKind", "copied folder")},
    {"repository", QT_TRANSLATE_NOOP("BulkKind", "cloned repository")},
    {"packageInstall", QT_TRANSLATE_NOOP("BulkKind", "package install")},
    {"unknown", QT_TRANSLATE_NOOP("BulkKind", "bulk operation")},
};
} // namespace

QString rawValue(BulkKind kind)
{
    return QString::fromLatin1(texts[int(kind)].raw);
}

BulkKind fromRawValue(const QString& raw)
{
    for (BulkKind kind : all) {
        if (raw == QLatin1String(texts[int(kind)].raw))
            return kind;
    }
    return BulkKind::unknown;
}

QString label(BulkKind kind)
{
    return QCoreApplication::translate("BulkKind", texts[int(kind)].label);
}

} // namespace BulkKinds

qint64 BulkEvent::slotOf(Instant at)
{
    // Rounds down rather than toward zero, so slots stay equally long before the reference date:
    // 1250 gives slot 2 and -1 gives slot -1.
    return qint64(std::floor(at / double(slotSeconds)));
}

QString BulkEvent::makeId(const QString& directory, qint64 firstSlot)
{
    return directory + QLatin1Char('|') + QString::number(firstSlot);
}

void BulkEvent::write(PropertyListWriter& writer) const
{
    const auto text = [&](const char* key, const QString& value) {
        writer.key(QLatin1StringView(key));
        writer.writeString(value);
    };
    const auto integer = [&](const char* key, qint64 value) {
        writer.key(QLatin1StringView(key));
        writer.writeInteger(value);
    };
    const auto date = [&](const char* key, Instant value) {
        writer.key(QLatin1StringView(key));
        writer.writeDate(value);
    };
    writer.beginDictionary();
    text("id", id);
    text("directory", directory);
    text("volume", volume);
    date("startedAt", startedAt);
    date("endedAt", endedAt);
    integer("day", day);
    integer("hour", hour);
    integer("files", files);
    integer("bytes", bytes);
    text("kind", BulkKinds::rawValue(kind));
    writer.end();
}

std::optional<BulkEvent> BulkEvent::decode(const PlistNode& node)
{
    if (!node.isDictionary())
        return std::nullopt;
    BulkEvent event;
    const auto directory = node.value(QLatin1StringView("directory")).string();
    const auto started = node.value(QLatin1StringView("startedAt")).dateSince2001();
    if (!directory || !started)
        return std::nullopt;
    event.directory = *directory;
    event.startedAt = *started;

    // The readers below clear this on a present value of the wrong type but still return the
    // fallback, so decoding runs on and the event is rejected once at the end.
    bool ok = true;
    const auto text = [&](QLatin1StringView key, QString fallback) {
        const PlistNode value = node.value(key);
        if (!value.isValid())
            return fallback;
        const auto s = value.string();
        ok = ok && s.has_value();
        return s.value_or(fallback);
    };
    const auto integer = [&](QLatin1StringView key, qint64 fallback) {
        const PlistNode value = node.value(key);
        if (!value.isValid())
            return fallback;
        const auto n = value.integer();
        ok = ok && n.has_value();
        return n.value_or(fallback);
    };

    event.id = text(QLatin1StringView("id"), makeId(event.directory, slotOf(event.startedAt)));
    event.volume = text(QLatin1StringView("volume"), QString());
    const PlistNode ended = node.value(QLatin1StringView("endedAt"));
    if (ended.isValid()) {
        const auto at = ended.dateSince2001();
        ok = ok && at.has_value();
        event.endedAt = at.value_or(0);
    } else {
        // Two slots of 600 seconds stand in for an absent end.
        event.endedAt = event.startedAt + 1200;
    }
    // 300 seconds is half a slot, so for a start on a slot boundary the default day and hour come
    // from the middle of the first slot.
    const QDateTime middle = DayIndex::dateFromReference(event.startedAt + 300);
    event.day = integer(QLatin1StringView("day"), DayIndex::index(middle));
    event.hour = int(integer(QLatin1StringView("hour"), DayIndex::hour(middle)));
    event.files = integer(QLatin1StringView("files"), 0);
    event.bytes = integer(QLatin1StringView("bytes"), 0);
    // Does not touch ok: an absent or non-text kind becomes an empty string, which matches no
    // stored name.
    event.kind = BulkKinds::fromRawValue(node.value(QLatin1StringView("kind")).string().value_or(QString()));
    if (!ok)
        return std::nullopt;
    return event;
}

} // namespace qm
