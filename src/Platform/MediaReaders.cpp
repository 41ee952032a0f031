/*
 * Routes media calls to a table of function pointers, found once per process and then shared.
 * get() takes the table from the linked-in entry or else from the first module that load()
 * accepts. The picture and tag calls look the table up each time, while AudioSamples and
 * ClipFrames obtain a source from it in open() and forward to that source afterwards. Without a
 * table or source, callers get empty results instead of errors.
 */
#include "Platform/AudioSamples.h"
#include "Platform/ClipFrames.h"
#include "Platform/MediaFrames.h"
#include "Platform/MediaReaders.h"
#include "Platform/MediaTags.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>

// Defined where the readers are linked in (the thumbnail helper) or handed out otherwise (the tests'
// entry); null elsewhere.
extern "C" const qm::MediaReaders* quillmoor_media_readers() __attribute__((weak));

namespace qm {

// The link to the executable is resolved first, so a program started through a symbolic link still
// looks beside its real file.
QStringList MediaReaders::modulePlaces()
{
    const QString dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString name = QStringLiteral(QM_MEDIA_MODULE_NAME);
    return {dir + QLatin1Char('/') + name,
            dir + QLatin1Char('/') + QStringLiteral(QM_MEDIA_MODULE_FROM_PROGRAM) + QLatin1Char('/') + name};
}

MediaReaders::Loaded MediaReaders::load(const QStringList& modules)
{
    QStringList problems;
    for (const QString& path : modules) {
        if (!QFileInfo(path).isFile())
            continue;
        // RTLD_NOW makes an unresolved function fail here, with a reason, instead of at a later
        // call; RTLD_LOCAL keeps the module's symbols out of the program's own lookups.
        void* module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            problems << QString::fromLocal8Bit(::dlerror());
            continue;
        }
        using Entry = const MediaReaders* (*)();
        const auto entry = reinterpret_cast<Entry>(::dlsym(module, "quillmoor_media_readers"));
        const MediaReaders* readers = entry ? entry() : nullptr;
        // The version is compared before any function pointer is used, since another build may lay
        // the table out differently. On a match the module stays open, because the table and its
        // functions live inside it.
        if (readers && readers->version == currentVersion)
            return {readers, {}};
        problems << QStringLiteral("%1 is not this build's media module").arg(path);
        ::dlclose(module);
    }
    // Places without a file are skipped silently above, so this text appears only when no
    // candidate existed at all.
    if (problems.isEmpty())
        problems << QStringLiteral("no media module at %1").arg(modules.join(QStringLiteral(" or ")));
    return {nullptr, problems.join(QStringLiteral("; "))};
}

const MediaReaders* MediaReaders::get()
{
    // Initialization of a local static runs once even with several threads calling, and the others
    // wait for it. A null result is kept too, so a failed load is not retried.
    static const MediaReaders* const readers = []() -> const MediaReaders* {
        // An undefined weak symbol has a null address, so this tests whether the entry was linked
        // in.
        if (quillmoor_media_readers)
            return quillmoor_media_readers();
        const Loaded loaded = load(modulePlaces());
        if (!loaded.readers)
            std::fprintf(stderr, "quillmoor: media files are read without their facts or pictures: %s\n",
                         qPrintable(loaded.problem));
        return loaded.readers;
    }();
    return readers;
}

// ---- The media types, through the readers

QImage MediaFrames::attachedPicture(const QString& path, int maxSide, const Cancel& cancel, double budgetSeconds)
{
    const MediaReaders* readers = MediaReaders::get();
    return readers ? readers->attachedPicture(path, maxSide, cancel, budgetSeconds) : QImage();
}

QImage MediaFrames::videoFrame(const QString& path, int maxSide, const Cancel& cancel, double budgetSeconds)
{
    const MediaReaders* readers = MediaReaders::get();
    return readers ? readers->videoFrame(path, maxSide, cancel, budgetSeconds) : QImage();
}

QImage MediaFrames::thumbnail(const QString& path, int maxSide, const Cancel& cancel, double budgetSeconds)
{
    const MediaReaders* readers = MediaReaders::get();
    return readers ? readers->thumbnail(path, maxSide, cancel, budgetSeconds) : QImage();
}

std::optional<MediaTags::Facts> MediaTags::read(const QString& path, double budgetSeconds)
{
    const MediaReaders* readers = MediaReaders::get();
    return readers ? readers->tags(path, budgetSeconds) : std::nullopt;
}

// Gives the size of the box around the picture once the matrix is applied. A quarter turn has a =
// d = 0 and b, c = ±1, so 1920 × 1080 becomes 1080 × 1920.
std::optional<QPair<int, int>> MediaTags::turned(int width, int height, const qint32* matrix)
{
    double w = width;
    double h = height;
    if (matrix) {
        // x' = a x + c y, y' = b x + d y (16.16 fixed point).
        const double a = matrix[0] / 65536.0, b = matrix[1] / 65536.0;
        const double c = matrix[3] / 65536.0, d = matrix[4] / 65536.0;
        w = std::abs(a) * width + std::abs(c) * height;
        h = std::abs(b) * width + std::abs(d) * height;
    }
    w = std::round(w);
    h = std::round(h);
    // Checked before the casts, as converting a double that int cannot hold is undefined.
    // 999,999.5 rounds to 1,000,000 and is refused.
    if (!std::isfinite(w) || !std::isfinite(h) || w >= 1'000'000 || h >= 1'000'000)
        return std::nullopt;
    return QPair<int, int>(int(w), int(h));
}


AudioSamples::AudioSamples() = default;
AudioSamples::~AudioSamples() = default;

bool AudioSamples::open(const QString& path, double budgetSeconds)
{
    // The earlier source goes first, so its sound cannot be read after a new open finds no
    // readers.
    d.reset();
    if (const MediaReaders* readers = MediaReaders::get())
        d = readers->samples();
    return d && d->open(path, budgetSeconds);
}

double AudioSamples::sampleRate() const { return d ? d->sampleRate() : 0; }
qint64 AudioSamples::lengthFrames() const { return d ? d->lengthFrames() : 0; }
bool AudioSamples::seek(qint64 frame) { return d && d->seek(frame); }
qint64 AudioSamples::read(std::vector<float>& out, qint64 maxFrames) { return d ? d->read(out, maxFrames) : 0; }

ClipFrames::ClipFrames() = default;
ClipFrames::~ClipFrames() = default;

bool ClipFrames::open(const QByteArray& clip)
{
    d.reset();
    if (const MediaReaders* readers = MediaReaders::get())
        d = readers->clip();
    // A source that cannot open its clip is dropped, so the calls below fall back to their
    // defaults.
    if (d && !d->open(clip))
        d.reset();
    return d != nullptr;
}

// The fallback rate is nonzero, unlike sampleRate() above, so a frame interval can be computed
// without a clip.
double ClipFrames::frameRate() const { return d ? d->frameRate() : 24; }
QSize ClipFrames::size() const { return d ? d->size() : QSize(); }
QImage ClipFrames::next(QSize size) { return d ? d->next(size) : QImage(); }
bool ClipFrames::skip() { return d && d->skip(); }

} // namespace qm
