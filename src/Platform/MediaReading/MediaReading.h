#pragma once

// The readers behind MediaFrames, MediaTags and AudioSamples, through FFmpeg's libraries (each call
// as documented there). Built into the quillmoor-media module that the window's program loads with
// its first media file read, and linked into the programs that read media anyway (the thumbnail
// helper, the tests); quillmoor_media_readers() hands their table out. Any thread; failures give
// none, never a crash.

#include "Platform/MediaReaders.h"

namespace qm::MediaReading {

using Cancel = MediaReaders::Cancel;

QImage attachedPicture(const QString& path, int maxSide, const Cancel& cancel, double budgetSeconds);
QImage videoFrame(const QString& path, int maxSide, const Cancel& cancel, double budgetSeconds);
QImage thumbnail(const QString& path, int maxSide, const Cancel& cancel, double budgetSeconds);
std::optional<MediaTags::Facts> tags(const QString& path, double budgetSeconds);
std::unique_ptr<SampleSource> samples();
std::unique_ptr<ClipSource> clip();

} // namespace qm::MediaReading
