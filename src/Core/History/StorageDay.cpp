/*
 * Converts a storage reading to and from a property list dictionary, and supplies its identity and
 * sort order. Writing emits each key, while decoding fills a default row from whatever keys are
 * present and gives up at the first value of a wrong type. Both directions share the key constants
 * below, so a row written here reads back under the same names.
 */
#include "Core/History/StorageDay.h"

#include "Core/Time/DayIndex.h"
#include "Platform/PropertyList.h"

namespace qm {

namespace {
// These texts are the stored format: after a change, existing rows would decode as if the value
// were absent, and without a day they would not decode at all.
const QLatin1StringView kDayIndex("dayIndex");
const QLatin1StringView kRecordedAt("recordedAt");
const QLatin1StringView kVolumeUsed("volumeUsed");
const QLatin1StringView kVolumeFree("volumeFree");
const QLatin1StringView kIndexedBytes("indexedBytes");
const QLatin1StringView kIndexedFiles("indexedFiles");
const QLatin1StringView kByKind("byKind");
const QLatin1StringView kKindCounts("kindCounts");
const QLatin1StringView kVolume("volume");
const QLatin1StringView kIndexVersion("indexVersion");
const QLatin1StringView kReading("reading");

// A present value of the wrong kind makes the row fail; an absent one keeps the default.
bool readInteger(const PlistNode& row, QLatin1StringView key, qint64& out)
{
    const PlistNode node = row.value(key);
    if (!node.isValid())
        return true;
    const auto value = node.integer();
    if (!value)
        return false;
    out = *value;
    return true;
}

// May leave the map partly filled when it fails; decode then discards the whole row.
bool readCounts(const PlistNode& row, QLatin1StringView key, QMap<QString, qint64>& out)
{
    const PlistNode node = row.value(key);
    if (!node.isValid())
        return true;
    if (!node.isDictionary())
        return false;
    for (qsizetype i = 0; i < node.count(); ++i) {
        const auto value = node.valueAt(i).integer();
        if (!value)
            return false;
        out.insert(node.keyAt(i), *value);
    }
    return true;
}

void writeCounts(PropertyListWriter& writer, const QMap<QString, qint64>& counts)
{
    writer.beginDictionary();
    // QMap iterates in key order, so equal maps are written in the same sequence.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        writer.key(it.key());
        writer.writeInteger(it.value());
    }
    writer.end();
}
} // namespace

QString readingKindRawValue(ReadingKind kind)
{
    // The texts must match those that decode compares with; a text it does not know reads back as
    // daily.
    switch (kind) {
    case ReadingKind::daily: return QStringLiteral("daily");
    case ReadingKind::reindex: return QStringLiteral("reindex");
    case ReadingKind::legacy: return QStringLiteral("legacy");
    }
    return QStringLiteral("daily");
}

QString StorageDay::id() const
{
    // Volume key "A" on day 19000 gives "A|19000"; the startup volume's empty key gives "|19000".
    return volume + QLatin1Char('|') + QString::number(dayIndex);
}

void StorageDay::write(PropertyListWriter& writer) const
{
    writer.beginDictionary();
    writer.key(kDayIndex);
    writer.writeInteger(dayIndex);
    writer.key(kRecordedAt);
    writer.writeDate(recordedAt);
    writer.key(kVolumeUsed);
    writer.writeInteger(volumeUsed);
    writer.key(kVolumeFree);
    writer.writeInteger(volumeFree);
    writer.key(kIndexedBytes);
    writer.writeInteger(indexedBytes);
    writer.key(kIndexedFiles);
    writer.writeInteger(indexedFiles);
    writer.key(kByKind);
    writeCounts(writer, byKind);
    writer.key(kKindCounts);
    writeCounts(writer, kindCounts);
    writer.key(kVolume);
    writer.writeString(volume);
    writer.key(kIndexVersion);
    writer.writeInteger(indexVersion);
    writer.key(kReading);
    writer.writeString(readingKindRawValue(reading));
    writer.end();
}

std::optional<StorageDay> StorageDay::decode(const PlistNode& node)
{
    if (!node.isDictionary())
        return std::nullopt;
    StorageDay row;
    // The day is read first because the fallback for recordedAt needs it.
    const auto day = node.value(kDayIndex).integer();
    if (!day)
        return std::nullopt;
    row.dayIndex = *day;

    const PlistNode recorded = node.value(kRecordedAt);
    if (recorded.isValid()) {
        const auto at = recorded.dateSince2001();
        if (!at)
            return std::nullopt;
        row.recordedAt = *at;
    } else {
        // A row without a recording time gets one derived from its day number.
        row.recordedAt = DayIndex::referenceSeconds(DayIndex::date(row.dayIndex));
    }
    // Evaluation stops at the first failure. Absent keys keep the struct's defaults, such as index
    // version 4.
    if (!readInteger(node, kVolumeUsed, row.volumeUsed) || !readInteger(node, kVolumeFree, row.volumeFree)
        || !readInteger(node, kIndexedBytes, row.indexedBytes)
        || !readInteger(node, kIndexedFiles, row.indexedFiles)
        || !readCounts(node, kByKind, row.byKind) || !readCounts(node, kKindCounts, row.kindCounts)
        || !readInteger(node, kIndexVersion, row.indexVersion))
        return std::nullopt;

    const PlistNode volume = node.value(kVolume);
    if (volume.isValid()) {
        const auto text = volume.string();
        if (!text)
            return std::nullopt;
        row.volume = *text;
    }

    const PlistNode reading = node.value(kReading);
    // An absent key keeps the default, legacy, whereas a present but unknown text or a value that
    // is no string becomes daily. The difference matters later: the history cleaning drops legacy
    // rows with no files but keeps daily ones.
    if (reading.isValid()) {
        const QString text = reading.string().value_or(QString());
        row.reading = text == QLatin1String("reindex") ? ReadingKind::reindex
                    : text == QLatin1String("legacy")  ? ReadingKind::legacy
                                                       : ReadingKind::daily;
    }
    return row;
}

bool storageDayLess(const StorageDay& a, const StorageDay& b)
{
    // A strict order, fit for sorting; the rows of one volume come out by ascending day.
    if (a.dayIndex != b.dayIndex)
        return a.dayIndex < b.dayIndex;
    return a.volume < b.volume;
}

} // namespace qm
