#pragma once

// The media readers (FFmpeg's libraries: see Platform/MediaReading) as MediaFrames, MediaTags and
// AudioSamples reach them. FFmpeg's libraries and the some ninety libraries they bring (codecs,
// network protocols, SVG, ...) hold about 17 MiB resident from the moment they are loaded, which a
// program idling in the tray has no use for until it reads a media file. So the window's program
// does not link them: the readers are a module of their own (quillmoor-media.so, beside the program
// or installed in the program's lib folder), loaded with the first media file read. A program that
// links the readers in (the thumbnail helper) uses those and loads nothing; one that defines the
// entry below itself (the tests, whose readers are a module of their own) is handed what it returns.
//
// Any thread; the module is looked for once, by the first caller. When it cannot be loaded (missing,
// not a module, made by another build) every media reading gives none (no facts, no picture, no
// samples) and the reason is written once to standard error.

#include "Platform/MediaTags.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

// The sound of one file as AudioSamples hands it out (see AudioSamples.h for each call).
class SampleSource {
public:
    virtual ~SampleSource() = default;
    virtual bool open(const QString& path, double budgetSeconds) = 0;
    virtual double sampleRate() const = 0;
    virtual qint64 lengthFrames() const = 0;
    virtual bool seek(qint64 frame) = 0;
    virtual qint64 read(std::vector<float>& out, qint64 maxFrames) = 0;
};

// A clip in memory decoded frame after frame as grey levels, looping (see ClipFrames.h for each call).
class ClipSource {
public:
    virtual ~ClipSource() = default;
    virtual bool open(const QByteArray& clip) = 0;
    virtual double frameRate() const = 0;
    virtual QSize size() const = 0;
    virtual QImage next(QSize size) = 0;
    virtual bool skip() = 0;
};

struct MediaReaders {
    using Cancel = std::function<bool()>;
    // Raised whenever a member below changes: a module of another build is refused.
    static constexpr quint32 currentVersion = 3;

    quint32 version = currentVersion;
    QImage (*attachedPicture)(const QString& path, int maxSide, const Cancel& cancel, double budgetSeconds) = nullptr;
    QImage (*videoFrame)(const QString& path, int maxSide, const Cancel& cancel, double budgetSeconds) = nullptr;
    QImage (*thumbnail)(const QString& path, int maxSide, const Cancel& cancel, double budgetSeconds) = nullptr;
    std::optional<MediaTags::Facts> (*tags)(const QString& path, double budgetSeconds) = nullptr;
    std::unique_ptr<SampleSource> (*samples)() = nullptr;
    std::unique_ptr<ClipSource> (*clip)() = nullptr;

    // The readers of this process: linked in, else the first of modulePlaces() that loads, loaded
    // by the first call; null when there are none.
    static const MediaReaders* get();

    // The module's places: beside the program (a build), then where it is installed.
    static QStringList modulePlaces();
    struct Loaded {
        const MediaReaders* readers = nullptr;   // kept loaded for the rest of the run
        QString problem;                         // why none loaded
    };
    // The readers of the first of `modules` that is this build's media module.
    static Loaded load(const QStringList& modules);
};

} // namespace qm

// The readers' entry: defined by Platform/MediaReading, looked up in the module by this name; called
// by MediaReaders::get() when the program defines it.
extern "C" const qm::MediaReaders* quillmoor_media_readers();
