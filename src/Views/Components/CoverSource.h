#pragma once

#include "Models/FileItem.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

// One cover of a listing: a file shown as its thumbnail (`picture`) or as a drawn blank page.
struct Cover {
    enum class Style { picture, page };
    FileItem item;
    Style style = Style::picture;

    bool operator==(const Cover& other) const { return item.path == other.item.path && style == other.style; }
};

// A colour reading of what a cover shows: its tone, a small palette and a square colour field
// (`side` x `side` RGBA bytes). Handed on unchanged to whoever asked for it.
struct CoverSourceReading {
    quint32 tone = 0;
    QList<quint32> palette;
    int side = 0;
    QByteArray rgba;

    bool operator==(const CoverSourceReading&) const = default;
};

// What the folder cover asks of the cover picker and the cover colour readings of the design system:
// the choice of up to four covers among candidates (remembered per listing), and colour readings of
// covers or of one colour. Asynchronous answers arrive on the main thread through the callback, and
// never after `context` is gone. Main thread only. `shared()` is the program's source; tests and the
// gallery install their own with `setShared`.
class CoverSource {
public:
    virtual ~CoverSource() = default;

    // Covers chosen before for exactly these candidates, or nothing when none were chosen yet.
    virtual std::optional<QList<Cover>> remembered(const QList<FileItem>& candidates) = 0;
    // Chooses at most four covers among the candidates.
    virtual void covers(const QList<FileItem>& candidates, QObject* context,
                        std::function<void(QList<Cover>)> done) = 0;
    // A reading made before for these covers: outer absence means none was made, inner absence
    // that one was made and came out empty.
    virtual std::optional<std::optional<CoverSourceReading>> rememberedReading(const QList<Cover>& covers) = 0;
    // Reads the covers' thumbnails sampled at `side` points.
    virtual void reading(const QList<Cover>& covers, int side, QObject* context,
                         std::function<void(std::optional<CoverSourceReading>)> done) = 0;
    // The reading of one colour; nothing for greys.
    virtual std::optional<CoverSourceReading> readingOfMark(quint32 rgb) = 0;
    // The reading of one picture (a collection's own cover); nothing for greys.
    virtual std::optional<CoverSourceReading> readingOfPicture(const QImage&) { return std::nullopt; }
    // Held by a view for as long as it shows covers: the picker does no work while nobody holds one.
    virtual std::shared_ptr<void> showCovers() { return {}; }
    // Makes `reading` the window's cover colours; none clears them.
    virtual void publish(const std::optional<CoverSourceReading>&) {}

    static CoverSource& shared();
    static void setShared(std::shared_ptr<CoverSource> source);
};

// The source while none is installed: no covers and no readings. Tests derive from it to answer
// only what they need.
class NoCovers : public CoverSource {
public:
    std::optional<QList<Cover>> remembered(const QList<FileItem>&) override { return QList<Cover>{}; }
    void covers(const QList<FileItem>&, QObject*, std::function<void(QList<Cover>)> done) override { done({}); }
    std::optional<std::optional<CoverSourceReading>> rememberedReading(const QList<Cover>&) override
    {
        return std::optional<CoverSourceReading>{};
    }
    void reading(const QList<Cover>&, int, QObject*, std::function<void(std::optional<CoverSourceReading>)> done) override
    {
        done(std::nullopt);
    }
    std::optional<CoverSourceReading> readingOfMark(quint32) override { return std::nullopt; }
};

} // namespace qm
