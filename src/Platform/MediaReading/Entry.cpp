/*
 * Collects the reading functions in one constant table and exports its address under an unmangled
 * C name, the only symbol a loader has to look up.
 */
#include "Platform/MediaReading/MediaReading.h"

namespace {

const qm::MediaReaders mediaReadingTable = [] {
    qm::MediaReaders readers;
    readers.attachedPicture = &qm::MediaReading::attachedPicture;
    readers.videoFrame = &qm::MediaReading::videoFrame;
    readers.thumbnail = &qm::MediaReading::thumbnail;
    readers.tags = &qm::MediaReading::tags;
    readers.samples = &qm::MediaReading::samples;
    readers.clip = &qm::MediaReading::clip;
    return readers;
}();

} // namespace

extern "C" __attribute__((visibility("default"))) const qm::MediaReaders* quillmoor_media_readers()
{
    // Static storage: callers must not free it.
    return &mediaReadingTable;
}
