#include "PreviewSheetModel.h"

#include "Core/Format/ByteFormat.h"
#include "Core/Format/DateStamps.h"
#include "Core/Thumbnails/ProcessThumbnailRenderer.h"
#include "Theme/KindStyle.h"
#include "Platform/Mailbox.h"
#include "Platform/MediaTags.h"
#include "Platform/WorkPool.h"
#include "Platform/QuietOpen.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

std::shared_ptr<ThumbnailRenderer> g_previewSheetRenderer;
bool g_previewSheetRendererChosen = false;

std::shared_ptr<ThumbnailRenderer> previewSheetRenderer()
{
    if (!g_previewSheetRendererChosen) {
        g_previewSheetRendererChosen = true;
        const QString helper = ProcessThumbnailRenderer::findHelper();
        if (!helper.isEmpty())
            g_previewSheetRenderer = std::make_shared<ProcessThumbnailRenderer>(helper, 2);
    }
    return g_previewSheetRenderer;
}

constexpr double kMediaCheckBudget = 5.0; // seconds a file may take to show it is media

bool previewSheetIsTextType(const QString& type)
{
    static const QStringList textual = {QStringLiteral("application/json"), QStringLiteral("application/xml"),
                                        QStringLiteral("application/javascript"), QStringLiteral("application/x-shellscript"),
                                        QStringLiteral("application/toml"), QStringLiteral("application/x-yaml")};
    return type.startsWith(QLatin1String("text/")) || textual.contains(type);
}

} // namespace

PreviewSheetModel::PreviewSheetModel(QObject* parent)
    : QObject(parent)
    , m_renderer(previewSheetRenderer())
    , m_mailbox(std::make_shared<Mailbox>(this))
{
}

PreviewSheetModel::~PreviewSheetModel()
{
    m_mailbox->close();
}

void PreviewSheetModel::setDefaultRenderer(std::shared_ptr<ThumbnailRenderer> renderer)
{
    g_previewSheetRenderer = std::move(renderer);
    g_previewSheetRendererChosen = true;
}

void PreviewSheetModel::setPath(const QString& path)
{
    if (path == m_path)
        return;
    m_path = path;
    load();
}

void PreviewSheetModel::setPixelSide(int side)
{
    if (side == m_pixelSide || side <= 0)
        return;
    m_pixelSide = side;
    if (m_body == QLatin1String("picture"))
        load();
}

QString PreviewSheetModel::bodyFor(const FileItem& item, bool canRender)
{
    if (item.isDirectory)
        return QStringLiteral("facts");
    if (item.kind.isPlayable())
        return QStringLiteral("media");
    const bool pdf = item.type == QLatin1String("application/pdf");
    if (item.kind == FileKind::image || pdf)
        return canRender ? QStringLiteral("picture") : QStringLiteral("facts");
    if (item.kind == FileKind::code || previewSheetIsTextType(item.type))
        return QStringLiteral("text");
    return QStringLiteral("facts");
}

std::optional<QString> PreviewSheetModel::readText(const QString& path, qint64 limit)
{
    const int fd = QuietOpen::open(QFile::encodeName(path), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(std::min<qint64>(limit, info.st_size)), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got <= 0)
            break;
        filled += got;
    }
    ::close(fd);
    bytes.truncate(filled);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    return text;
}

void PreviewSheetModel::load()
{
    ++m_generation;
    m_item = m_path.isEmpty() ? std::nullopt : FileItem::make(m_path);
    m_picture = QImage();
    m_text.clear();
    m_playable = false;
    m_hasPicture = false;
    m_body = m_item ? bodyFor(*m_item, m_renderer != nullptr) : QStringLiteral("facts");
    m_loading = m_body == QLatin1String("picture") || m_body == QLatin1String("text") || m_body == QLatin1String("media");
    Q_EMIT changed();
    Q_EMIT contentChanged();
    const int generation = m_generation;
    const QString path = m_path;
    if (m_body == QLatin1String("picture")) {
        std::weak_ptr<Mailbox> box = m_mailbox;
        m_renderer->render(path, m_pixelSide, CancelToken(), [this, box, generation](QImage image) {
            if (auto mailbox = box.lock()) {
                mailbox->post([this, generation, image] {
                    if (generation != m_generation)
                        return;
                    m_picture = image;
                    m_loading = false;
                    if (image.isNull())
                        m_body = QStringLiteral("facts");   // nothing to draw: the icon and facts
                    Q_EMIT changed();
                    Q_EMIT contentChanged();
                });
            }
        });
    } else if (m_body == QLatin1String("text")) {
        Mailbox::runThenPost<std::optional<QString>>(
            workPool(), m_mailbox, [path] { return readText(path); },
            [this, generation](std::optional<QString> text) {
                if (generation != m_generation)
                    return;
                m_loading = false;
                if (text)
                    m_text = *text;
                else
                    m_body = QStringLiteral("facts");
                Q_EMIT changed();
                Q_EMIT contentChanged();
            });
    } else if (m_body == QLatin1String("media")) {
        Mailbox::runThenPost<std::optional<MediaTags::Facts>>(
            workPool(), m_mailbox, [path] { return MediaTags::read(path, kMediaCheckBudget); },
            [this, generation](std::optional<MediaTags::Facts> facts) {
                if (generation != m_generation)
                    return;
                m_loading = false;
                m_playable = facts && (facts->audio || facts->video);
                m_hasPicture = m_playable && facts->video.has_value();
                if (!m_playable)
                    m_body = QStringLiteral("facts");
                Q_EMIT changed();
                Q_EMIT contentChanged();
            });
    }
}

// A file gone since it was chosen still shows which file it was.
QString PreviewSheetModel::name() const { return m_item ? m_item->name : QFileInfo(m_path).fileName(); }
QString PreviewSheetModel::sizeText() const { return m_item ? sizeLabel(*m_item) : QString(); }
QString PreviewSheetModel::symbol() const { return KindStyle::symbol(m_item ? m_item->kind : FileKind(FileKind::other)); }
int PreviewSheetModel::tone() const { return int(KindStyle::hex(m_item ? m_item->kind : FileKind(FileKind::other))); }
bool PreviewSheetModel::isVideo() const { return m_hasPicture; }
QUrl PreviewSheetModel::url() const { return m_item && m_playable ? m_item->url() : QUrl(); }
QDateTime PreviewSheetModel::modified() const { return m_item ? m_item->modified : QDateTime(); }
qint64 PreviewSheetModel::fileSize() const { return m_item ? m_item->size : 0; }
int PreviewSheetModel::kindValue() const { return int(FileKind::Value(m_item ? m_item->kind : FileKind(FileKind::other))); }

QStringList PreviewSheetModel::facts() const
{
    if (!m_item)
        return {QCoreApplication::translate("PreviewSheet", "This item can no longer be found.")};
    QStringList out;
    out.append(m_item->typeDescription());
    out.append(sizeLabel(*m_item));
    if (m_item->modified.isValid())
        out.append(QCoreApplication::translate("PreviewSheet", "Modified %1").arg(listStamp(m_item->modified)));
    return out;
}

} // namespace qm

#include "moc_PreviewSheetModel.cpp"
