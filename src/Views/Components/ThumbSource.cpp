#include "ThumbSource.h"

#include <QIcon>
#include <QMimeDatabase>

namespace qm {

namespace {

// Until the thumbnail cache is installed: the desktop theme's icon of the content type, no previews.
class ThemeIcons final : public ThumbSource {
public:
    std::optional<Artwork> peek(const ThumbKey&) override { return std::nullopt; }
    std::optional<Artwork> cachedIcon(const QString&, double, bool) override { return std::nullopt; }
    Artwork icon(const QString& path, double side, bool) override
    {
        const QMimeType type = m_types.mimeTypeForFile(path);
        QIcon icon = QIcon::fromTheme(type.iconName());
        if (icon.isNull())
            icon = QIcon::fromTheme(type.genericIconName(), QIcon::fromTheme(QStringLiteral("text-x-generic")));
        const int pixels = qMax(1, int(side * 2));
        return {icon.pixmap(pixels, pixels).toImage(), true};
    }
    bool isPreviewable(const FileItem&) override { return false; }
    void remembered(const FileItem&, double, QObject*, std::function<void(std::optional<Artwork>)> done) override
    {
        done(std::nullopt);
    }
    void preview(const QString&, const ThumbKey&, double, QObject*,
                 std::function<void(std::optional<Artwork>)> done) override
    {
        done(std::nullopt);
    }

private:
    QMimeDatabase m_types;
};

std::shared_ptr<ThumbSource>& sharedSource()
{
    static std::shared_ptr<ThumbSource> source;
    return source;
}

} // namespace

ThumbSource& ThumbSource::shared()
{
    auto& source = sharedSource();
    if (!source)
        source = std::make_shared<ThemeIcons>();
    return *source;
}

void ThumbSource::setShared(std::shared_ptr<ThumbSource> source)
{
    sharedSource() = std::move(source);
}

} // namespace qm
