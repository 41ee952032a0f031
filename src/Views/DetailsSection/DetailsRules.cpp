/*
 * Turns a file, its media facts or its project into the texts, symbols and colours to draw.
 * detailGroups() builds the information rows with the helpers of the anonymous namespace, while
 * the other functions each answer one separate question. No state is kept apart from the constant
 * dash, so the calls need no order. Facts that are optional are tested before they are read, and
 * their absence gives a dash, a shorter list or a fallback text.
 */
#include "DetailsRules.h"

#include "Chrome/FolderHeaderModel.h"
#include "Core/Format/ByteFormat.h"
#include "Theme/KindStyle.h"
#include "Core/Format/DateStamps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace qm::DetailsRules {

namespace {

// Looks the text up at each call, so a newly installed translation shows the next time the values
// are worked out. The context name must match the one in the translation files.
QString detailsRulesText(const char* text) { return QCoreApplication::translate("DetailsSection", text); }

const QString& detailsRulesDash()
{
    static const QString dash = QStringLiteral("\u2014");
    return dash;
}

QString detailsRulesSize(const FileItem& item)
{
    // A directory shows its number of entries instead of bytes, and a dash when that number is not
    // known.
    if (item.isDirectory)
        return item.childCount ? itemCountText(*item.childCount) : detailsRulesDash();
    return ByteFormat::string(item.size);
}

QString detailsRulesChannels(int channels)
{
    if (channels == 2)
        return detailsRulesText("Stereo");
    if (channels == 1)
        return detailsRulesText("Mono");
    return detailsRulesText("%1 channels").arg(channels);
}

// The folder holding `path`, as a path ("/" for an entry of the root).
QString detailsRulesFolder(const QString& path)
{
    // For "/home/a.txt" the last slash is at 5, which leaves "/home". A slash at 0, or -1 for
    // none, gives "/".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return QStringLiteral("/");
    return path.left(slash);
}

// The order of the tests is the order of the rows, and an absent fact adds none, so the result can
// be empty.
QList<DetailRow> detailsRulesMedia(const MediaInfo& m)
{
    QList<DetailRow> rows;
    const auto add = [&rows](const char* label, const QString& value) { rows.append({detailsRulesText(label), value}); };
    if (m.duration > 0)
        add("Duration", MediaInfo::time(m.duration));
    if (m.artist)
        add("Artist", *m.artist);
    if (m.album)
        add("Album", *m.album);
    if (m.genre)
        add("Genre", *m.genre);
    if (m.year)
        add("Year", *m.year);
    // Formatted without a locale: the separator is a full stop wherever the program runs.
    if (m.sampleRate)
        add("Sample rate", QString::asprintf("%.1f kHz", *m.sampleRate / 1000));
    if (m.channels)
        add("Channels", detailsRulesChannels(*m.channels));
    // The stored rate is in bits per second: 320000 reads "320 kbit/s".
    if (m.bitRate)
        add("Bit rate", QString::asprintf("%.0f kbit/s", *m.bitRate / 1000));
    // A codec can be present but empty, which would leave a label without a value.
    if (m.codec && !m.codec->isEmpty())
        add("Codec", *m.codec);
    if (const auto resolution = m.resolutionLabel())
        add("Resolution", *resolution);
    if (m.frameRate)
        add("Frame rate", QString::asprintf("%.2f fps", *m.frameRate));
    return rows;
}

} // namespace

QList<DetailGroup> detailGroups(const FileItem& item)
{
    // May come back empty; the type label then fills the Kind row.
    const QString kind = item.typeDescription();
    QList<DetailGroup> groups{
        {{detailsRulesText("Name"), item.name},
         {detailsRulesText("Kind"), kind.isEmpty() ? item.typeLabel() : kind},
         {detailsRulesText("Size"), detailsRulesSize(item)}},
        {{detailsRulesText("Date Added"), item.added ? shortStamp(*item.added) : detailsRulesDash()},
         {detailsRulesText("Modified"), shortStamp(item.modified)},
         {detailsRulesText("Created"), shortStamp(item.created)}},
        item.media ? detailsRulesMedia(*item.media) : DetailGroup{},
        {{detailsRulesText("Path"), detailsRulesFolder(item.path)}},
    };
    // Only the media group can be empty, either without media facts or when none of them yields a
    // row. Dropping it keeps the section from getting a block with nothing in it.
    groups.removeIf([](const DetailGroup& group) { return group.isEmpty(); });
    return groups;
}

QString title(const FileItem& item)
{
    // A title tag that is present but empty falls through to the file's name.
    if (item.media && item.media->title && !item.media->title->isEmpty())
        return *item.media->title;
    return item.name;
}

int kindTone(FileKind kind)
{
    return int(KindStyle::hex(kind));
}

QStringList factChips(const FileItem& item)
{
    QStringList chips;
    if (!item.media)
        return chips;
    if (const auto resolution = item.media->resolutionLabel())
        chips.append(*resolution);
    // Rounded to whole frames to keep the chip short: 23.976 gives "24 fps" here and "23.98 fps"
    // in the information rows.
    if (item.media->frameRate)
        chips.append(QString::asprintf("%.0f fps", *item.media->frameRate));
    return chips;
}

QString tempoFigure(const std::optional<MediaInfo>& media)
{
    if (!media)
        return detailsRulesDash();
    // Facts without a usable tempo give the same dash as no facts at all.
    return media->bpmLabel().value_or(detailsRulesDash());
}

QString tempoSource(const std::optional<MediaInfo>& media)
{
    if (!media)
        return detailsRulesText("Analysing\u2026");
    // A tempo that is present wins, whatever the analysed flag says. Without one the flag
    // separates a finished analysis that found nothing from one still to come, which reads the
    // same as having no facts yet.
    if (media->bpm)
        return media->bpmIsEstimated ? detailsRulesText("Estimated from the audio") : detailsRulesText("From the file\u2019s tags");
    return media->bpmAnalysed ? detailsRulesText("No steady tempo found") : detailsRulesText("Analysing\u2026");
}

DetailActions actions(FileKind kind, bool playerPresent)
{
    DetailActions out;
    // The other buttons keep their defaults from the struct, so only play depends on the
    // arguments.
    out.play = playerPresent && kind.isPlayable();
    return out;
}

bool familyShown(const QList<MediaRelative>& relatives, const QString& shownPath)
{
    // A list of one would relate the file only to itself. Longer lists must also hold the shown
    // path, since the caller may still have the list of the previously shown file.
    if (relatives.size() < 2)
        return false;
    return std::any_of(relatives.cbegin(), relatives.cend(), [&](const MediaRelative& r) { return r.item.path == shownPath; });
}

QString roleSymbol(MediaRole role)
{
    // There is no default label, so a compiler can warn when a role is added and not handled here.
    switch (role) {
    case MediaRole::original: return QStringLiteral("film");
    case MediaRole::proxy: return QStringLiteral("rectangle.compress.vertical");
    case MediaRole::exportFile: return QStringLiteral("square.and.arrow.up");
    case MediaRole::still: return QStringLiteral("photo");
    case MediaRole::sidecar: return QStringLiteral("text.bubble");
    case MediaRole::other: break;
    }
    return QStringLiteral("doc");
}

int roleTone(MediaRole role)
{
    switch (role) {
    case MediaRole::original: return 0x5E9BFF;
    case MediaRole::proxy: return 0x4FD1C5;
    case MediaRole::exportFile: return 0x32D74B;
    case MediaRole::still: return 0xFFB340;
    // Sidecars share the neutral grey with other files, although they have a symbol of their own.
    case MediaRole::sidecar:
    case MediaRole::other: break;
    }
    return 0x9A9A9A;
}

QString projectSymbol(const QString& kind)
{
    return FolderHeaderModel::projectSymbol(kind);
}

int projectTone(const QString& kind)
{
    return int(FolderHeaderModel::projectHex(kind));
}

QString projectSummary(const DetectedProject& project, qint64 today)
{
    // The arg() call with several strings replaces all places in one pass, so a percent sign
    // followed by a digit inside a value is not taken for a place.
    return detailsRulesText("%1 \u00B7 %2 \u00B7 %3")
        .arg(ProjectKinds::label(project.kind), ByteFormat::string(project.bytes), project.activityLabel(today));
}

std::optional<QString> projectSignals(const DetectedProject& project)
{
    // A project found without signals has nothing to name: the line would read "Detected from ."
    if (project.signals.isEmpty())
        return std::nullopt;
    return detailsRulesText("Detected from %1.").arg(project.signals.join(QStringLiteral(", ")));
}

} // namespace qm::DetailsRules
