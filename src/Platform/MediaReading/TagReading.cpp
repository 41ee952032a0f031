/*
 * Gathers the facts of a media file from its container and streams without decoding it for
 * playback. tags() opens the file, lets FFmpeg probe the streams, picks one audio and one video
 * stream, and fills a Facts value from them. The two helpers serve both kinds of stream, and a
 * value the file does not state is left unset.
 */
#include "Platform/MediaReading/MediaReading.h"

#include "Platform/MediaReading/MediaInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
}


namespace qm {

namespace {

// Appends, so the order of the calls in tags() is the order of the list, and a key found in both
// container and stream appears twice. Passing the previous entry back continues the iteration;
// null starts and ends it.
void mediaTagsCollect(const AVDictionary* dict, QList<QPair<QString, QString>>& tags)
{
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(dict, "", entry, AV_DICT_IGNORE_SUFFIX)))
        tags.append({QString::fromUtf8(entry->key), QString::fromUtf8(entry->value)});
}

MediaTags::Stream mediaTagsStream(const AVCodecParameters* par)
{
    MediaTags::Stream stream;
    if (const AVCodecDescriptor* descriptor = avcodec_descriptor_get(par->codec_id))
        stream.codec = QString::fromLatin1(descriptor->name);
    if (par->bit_rate > 0)
        stream.bitRate = double(par->bit_rate);
    return stream;
}

} // namespace

std::optional<MediaTags::Facts> MediaReading::tags(const QString& path, double budgetSeconds)
{
    MediaInput in;
    if (!in.open(path, budgetSeconds))
        return std::nullopt;
    AVFormatContext* ctx = in.context();
    if (avformat_find_stream_info(ctx, nullptr) < 0)
        return std::nullopt;

    MediaTags::Facts facts;
    mediaTagsCollect(ctx->metadata, facts.tags);
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
        facts.duration = double(ctx->duration) / AV_TIME_BASE;
    if (ctx->bit_rate > 0)
        facts.containerBitRate = double(ctx->bit_rate);
    const AVStream* audio = nullptr;
    const AVStream* video = nullptr;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* stream = ctx->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        // The first stream of each kind wins. Attached pictures are passed over, so a song with
        // cover art gets no video, and a real video stream after the cover is still found.
        if (type == AVMEDIA_TYPE_AUDIO && !audio)
            audio = stream;
        else if (type == AVMEDIA_TYPE_VIDEO && !video && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            video = stream;
    }
    if (audio) {
        const AVCodecParameters* par = audio->codecpar;
        facts.audio = mediaTagsStream(par);
        if (par->sample_rate > 0)
            facts.sampleRate = double(par->sample_rate);
        if (par->ch_layout.nb_channels > 0)
            facts.channels = par->ch_layout.nb_channels;
        mediaTagsCollect(audio->metadata, facts.tags);
    }
    if (video) {
        const AVCodecParameters* par = video->codecpar;
        facts.video = mediaTagsStream(par);
        if (par->width > 0 && par->height > 0) {
            size_t size = 0;
            const uint8_t* side = av_stream_get_side_data(video, AV_PKT_DATA_DISPLAYMATRIX, &size);
            // The matrix is nine 32-bit numbers, so side data under 36 bytes is not read and null
            // is passed instead.
            const auto* matrix = side && size >= 9 * sizeof(int32_t) ? reinterpret_cast<const qint32*>(side) : nullptr;
            if (const auto size2 = MediaTags::turned(par->width, par->height, matrix)) {
                // Width and height are set together or not at all.
                facts.width = size2->first;
                facts.height = size2->second;
            }
        }
        // The average rate is preferred, with r_frame_rate as the fallback. A rate of 30000/1001
        // gives about 29.97; a denominator of 0 leaves the field unset.
        const AVRational rate = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
        if (rate.num > 0 && rate.den > 0)
            facts.frameRate = av_q2d(rate);
        mediaTagsCollect(video->metadata, facts.tags);
    }
    if (!audio && !video)
        return std::nullopt;
    return facts;
}

} // namespace qm
