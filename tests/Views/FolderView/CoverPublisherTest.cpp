// The main pane's cover colours: the first reading goes out at once, a later change after the
// settle, two quick changes only the second, and the pane going away clears them.

#include "FolderView/CoverPublisher.h"
#include "Components/CollectionCoverModel.h"

#include "support/TestSupport.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <map>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// Readings of pictures only: a picture's reading is its top-left colour; everything else is empty.
class PublisherCovers final : public NoCovers {
public:
    std::vector<std::optional<quint32>> published;

    std::optional<CoverSourceReading> readingOfPicture(const QImage& picture) override
    {
        const quint32 tone = picture.pixel(0, 0) & 0xFFFFFF;
        return CoverSourceReading{tone, {tone}, 0, {}};
    }
    void publish(const std::optional<CoverSourceReading>& reading) override
    {
        published.push_back(reading ? std::optional<quint32>(reading->tone) : std::nullopt);
    }
};

class PublisherPictures final : public CollectionCoverStore {
public:
    std::map<QUuid, QImage> pictures;
    std::optional<QImage> cover(const QUuid& id) override
    {
        const auto found = pictures.find(id);
        return found == pictures.end() ? std::nullopt : std::optional<QImage>(found->second);
    }
    void setCover(const QUuid&, const QString&, std::function<void(bool)> done) override { done(false); }
    void removeCover(const QUuid&) override {}
    void onChanged(QObject*, std::function<void(const QUuid&)>) override {}
};

QImage publisherPicture(QRgb colour)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(CoverPublisher, FirstAtOnceThenTheLastChangeAfterTheSettleAndClearedWhenGone)
{
    auto covers = std::make_shared<PublisherCovers>();
    auto pictures = std::make_shared<PublisherPictures>();
    const QUuid red = QUuid::createUuid(), green = QUuid::createUuid(), blue = QUuid::createUuid();
    pictures->pictures = {{red, publisherPicture(0xFF0000)}, {green, publisherPicture(0x00FF00)},
                          {blue, publisherPicture(0x0000FF)}};
    CoverSource::setShared(covers);
    CollectionCoverStore::setShared(pictures);
    const auto tones = [&] {
        QStringList out;
        for (const auto& tone : covers->published)
            out.append(tone ? QString::number(*tone, 16) : QStringLiteral("none"));
        return out.join(' ');
    };

    auto publisher = std::make_unique<CoverPublisher>();
    publisher->setCollectionId(red.toString());   // before the pane is first shown: no wait
    ASSERT_TRUE(qmtest::waitUntil([&] { return !covers->published.empty(); }, 5s));
    EXPECT_EQ(tones(), "ff0000");

    struct Step {
        std::vector<QUuid> shown;   // collections opened one after another, at once
        const char* published;      // everything published once the pane has settled
    };
    const Step steps[] = {
        {{green}, "ff0000 ff00"},
        {{blue, red}, "ff0000 ff00 ff0000"},            // only the last of a burst
        {{QUuid()}, "ff0000 ff00 ff0000 none"},         // a folder without a reading
        {{QUuid::createUuid()}, "ff0000 ff00 ff0000 none"}, // a collection without a picture: no change
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.published);
        const size_t before = covers->published.size();
        for (const QUuid& id : step.shown)
            publisher->setCollectionId(id.isNull() ? QString() : id.toString());
        EXPECT_EQ(covers->published.size(), before);   // nothing before the settle
        EXPECT_TRUE(qmtest::waitUntil([&] { return tones() == QLatin1String(step.published); }, 5s)) << tones().toStdString();
    }

    publisher->setCollectionId(green.toString());
    ASSERT_TRUE(qmtest::waitUntil([&] { return tones().endsWith("ff00"); }, 5s));
    publisher.reset();
    EXPECT_EQ(covers->published.back(), std::nullopt);

    CoverSource::setShared(nullptr);
    CollectionCoverStore::setShared(nullptr);
}
