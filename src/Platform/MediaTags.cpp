/*
 * Reads a media file's length, data rate, tags and main stream properties into one Facts value.
 * read() makes a single pass over the streams and takes the first audio and the first video stream
 * that is not a cover picture. Tags go through collect(), first from the container and then from
 * the audio stream, and that order decides which value is kept.
 */
#include "Platform/MediaTags.h"

#include "Platform/MediaInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace qm {

namespace {

// The first value of a key wins, so a container's title hides the audio stream's. Keys are lowered
// before the lookup, which makes "TITLE" and "title" one tag; an empty value still occupies its
// key.
void collect(const AVDictionary* dict, QHash<QString, QString>& tags)
{
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(dict, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        const QString key = QString::fromUtf8(entry->key).toLower();
        if (!tags.contains(key))
            tags.insert(key, QString::fromUtf8(entry->value).trimmed());
    }
}

} // namespace

std::optional<MediaTags::Facts> MediaTags::read(const QString& path, double budgetSeconds)
{
    MediaInput in;
    if (!in.open(path, budgetSeconds))
        return std::nullopt;
    AVFormatContext* ctx = in.context();
    if (avformat_find_stream_info(ctx, nullptr) < 0)
        return std::nullopt;

    Facts facts;
    collect(ctx->metadata, facts.tags);
    // An unknown duration is AV_NOPTS_VALUE, a negative number, so this test leaves it out too.
    // The unit is a microsecond: 12500000 becomes 12.5 seconds.
    if (ctx->duration > 0)
        facts.duration = double(ctx->duration) / AV_TIME_BASE;
    if (ctx->bit_rate > 0)
        facts.bitRate = double(ctx->bit_rate);
    // Kept aside because the streams may come in either order: the audio codec's name takes
    // precedence, and this one fills in when that is empty.
    QString videoCodec;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* stream = ctx->streams[i];
        const AVCodecParameters* par = stream->codecpar;
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;   // cover art is no video
        const AVCodecDescriptor* descriptor = avcodec_descriptor_get(par->codec_id);
        const QString codec = descriptor ? QString::fromLatin1(descriptor->name) : QString();
        if (par->codec_type == AVMEDIA_TYPE_AUDIO && !facts.hasAudio) {
            facts.hasAudio = true;
            facts.codec = codec;
            if (par->sample_rate > 0)
                facts.sampleRate = double(par->sample_rate);
            if (par->ch_layout.nb_channels > 0)
                facts.channels = par->ch_layout.nb_channels;
            collect(stream->metadata, facts.tags);
        } else if (par->codec_type == AVMEDIA_TYPE_VIDEO && !facts.hasVideo) {
            facts.hasVideo = true;
            videoCodec = codec;
            if (par->width > 0 && par->height > 0) {
                facts.width = par->width;
                facts.height = par->height;
            }
            const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            if (rate.num > 0 && rate.den > 0)
                facts.frameRate = av_q2d(rate);
        }
    }
    if (facts.codec.isEmpty())
        facts.codec = videoCodec;
    if (!facts.hasAudio && !facts.hasVideo)
        return std::nullopt;
    return facts;
}

} // namespace qm
