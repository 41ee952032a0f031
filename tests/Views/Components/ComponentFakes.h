/*
 * Provides in-memory thumbnail and cover sources that put a test in charge of what is known and
 * when answers arrive. Immediate lookups read maps the test fills, while slow requests are queued
 * with their callbacks until the test runs them. Readings are the exception and are answered
 * within the call. Counters and lists record what was asked for.
 */
#pragma once

#include "Views/Components/CoverSource.h"
#include "Views/Components/ThumbSource.h"

#include <QPointer>

#include <map>

namespace qmtest {

// A thumbnail cache in memory that records what it is asked and answers when the test says so.
class FakeThumbs : public qm::ThumbSource {
public:
    struct Pending {
        QPointer<QObject> context;
        std::function<void(std::optional<qm::Artwork>)> done;
        QString path;
        // The context pointer turns null when its object is destroyed, so a late answer to a
        // vanished requester is dropped. A request made with a null context is dropped too.
        void answer(std::optional<qm::Artwork> artwork)
        {
            if (context)
                done(std::move(artwork));
        }
    };

    std::map<QString, qm::Artwork> memory; // by key content + "@" + side
    bool previewable = true;
    int iconCalls = 0;
    int rememberedCalls = 0;
    std::vector<Pending> remembers;
    std::vector<Pending> renders;

    // Joins content and side, so "abc" at side 64 is stored under "abc@64" and the same content at
    // another side is a separate entry.
    static QString slot(const qm::ThumbKey& key) { return key.content + QLatin1Char('@') + QString::number(key.side); }
    static qm::Artwork picture(QColor colour, bool isIcon)
    {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        return {image, isIcon, QSizeF(32, 32)};
    }

    std::optional<qm::Artwork> peek(const qm::ThumbKey& key) override
    {
        auto found = memory.find(slot(key));
        return found == memory.end() ? std::nullopt : std::optional(found->second);
    }
    // Always a miss, so code that looks here first has to go on to icon(), where the call is
    // counted.
    std::optional<qm::Artwork> cachedIcon(const QString&, double, bool) override { return std::nullopt; }
    qm::Artwork icon(const QString&, double, bool) override
    {
        ++iconCalls;
        return picture(Qt::gray, true);
    }
    bool isPreviewable(const qm::FileItem& item) override
    {
        // As the cache: a kind without pictures (plain "other" files) has none.
        return previewable && !item.isDirectory && !item.isPackage && item.kind != qm::FileKind::other;
    }
    // Nothing is answered here: the callback waits in its own queue, apart from the one preview()
    // fills, so a test can answer the two in either order.
    void remembered(const qm::FileItem& item, double, QObject* context,
                    std::function<void(std::optional<qm::Artwork>)> done) override
    {
        ++rememberedCalls;
        remembers.push_back({context, std::move(done), item.path});
    }
    void preview(const QString& path, const qm::ThumbKey&, double, QObject* context,
                 std::function<void(std::optional<qm::Artwork>)> done) override
    {
        renders.push_back({context, std::move(done), path});
    }
};

// Covers and readings decided by the test.
class FakeCovers : public qm::CoverSource {
public:
    // Has no answer helper, unlike the thumbnail version, so a test calling done directly has to
    // check the context itself.
    struct Pending {
        QPointer<QObject> context;
        std::function<void(QList<qm::Cover>)> done;
    };
    std::map<QByteArray, QList<qm::Cover>> memo; // by the paths joined
    std::vector<Pending> searches;
    std::vector<quint32> markAsked;
    int readingCalls = 0;

    // Ends each path with a newline, so "/a" and "/b" give "/a\n/b\n". Order matters: the same
    // files listed differently are another entry, and an empty list gives an empty key.
    static QByteArray keyOf(const QList<qm::FileItem>& items)
    {
        QByteArray key;
        for (const auto& item : items)
            key += item.path.toUtf8() + '\n';
        return key;
    }
    std::optional<QList<qm::Cover>> remembered(const QList<qm::FileItem>& candidates) override
    {
        auto found = memo.find(keyOf(candidates));
        return found == memo.end() ? std::nullopt : std::optional(found->second);
    }
    void covers(const QList<qm::FileItem>&, QObject* context, std::function<void(QList<qm::Cover>)> done) override
    {
        searches.push_back({context, std::move(done)});
    }
    // The outer optional is empty, which differs from one holding an empty reading, so nothing
    // counts as remembered.
    std::optional<std::optional<qm::CoverSourceReading>> rememberedReading(const QList<qm::Cover>&) override
    {
        return std::nullopt;
    }
    // Calls back before returning, with no reading for an empty list and otherwise one fixed
    // colour with the requested side.
    void reading(const QList<qm::Cover>& covers, int side, QObject*,
                 std::function<void(std::optional<qm::CoverSourceReading>)> done) override
    {
        ++readingCalls;
        if (covers.isEmpty())
            done(std::nullopt);
        else
            done(qm::CoverSourceReading{0x123456, {}, side, {}});
    }
    std::optional<qm::CoverSourceReading> readingOfMark(quint32 rgb) override
    {
        // Recorded before the grey test, so refused marks are listed too.
        markAsked.push_back(rgb);
        // Greys (no chroma) give no reading.
        const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
        // The spread between the strongest and weakest channel decides: 0x101017 has a spread of 7
        // and gives nothing, while 0x101018 has 8 and gives a reading.
        if (std::max({r, g, b}) - std::min({r, g, b}) < 8)
            return std::nullopt;
        return qm::CoverSourceReading{rgb, {rgb}, 1, {}};
    }
};

} // namespace qmtest
