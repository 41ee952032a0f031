/*
 * Turns the archive service's pending request into the texts, flags and plan that a sheet shows,
 * and hands it back as an extraction. Activation or a new pending request runs start(), which
 * copies the request, clears the last result and asks for an inspection. The callback fills either
 * m_inspection or m_failure, and the getters work from those two when read. m_generation ties an
 * answer to the start() that asked for it.
 */
#include "ExtractSheetModel.h"

#include "Core/Archive/ArchiveService.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"
#include "Core/Settings/AppSettings.h"

#include <QFileInfo>
#include <QPointer>

namespace qm {

namespace {

QString sizeText(std::int64_t bytes)
{
    // Zero and negative sizes show a dash; 1 byte is the smallest size that is formatted.
    return bytes >= 1 ? ByteFormat::string(bytes) : QStringLiteral("\u2014");
}

QString lastComponent(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

ExtractSheetModel::ExtractSheetModel(QObject* parent)
    : QObject(parent)
{
    // Goes through the setter so that the pickingChanged connection is made too. m_active is still
    // false here, so no inspection starts.
    setServiceObject(&ArchiveService::shared());
}

QObject* ExtractSheetModel::serviceObject() const { return m_service; }

void ExtractSheetModel::setServiceObject(QObject* object)
{
    auto* service = qobject_cast<ArchiveService*>(object);
    // A null or foreign object fails the cast and leaves the current service in place, so
    // m_service stays set after the constructor.
    if (!service || service == m_service)
        return;
    // Without this the earlier service could still restart the sheet through the lambda below.
    disconnect(m_follow);
    m_service = service;
    m_follow = connect(m_service, &ArchiveService::pickingChanged, this, [this] {
        // A request for the archive already shown does not restart the sheet, so its inspection
        // stays.
        if (m_active && m_service->picking() && m_service->picking()->archive != m_archive)
            start();
    });
    if (m_active)
        start();
    Q_EMIT activeChanged();
}

void ExtractSheetModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active)
        start();
    else {
        ++m_generation; // an inspection still running is dropped
        m_archive.clear(); // the next sheet starts again from the settings
    }
    Q_EMIT activeChanged();
}

QString ExtractSheetModel::initialContainer(const QString& archive)
{
    // Anything that does not settle to a folder falls back to the archive's directory: /data/a.zip
    // gives /data.
    const ExtractionDestination settled = ArchiveService::settled(ExtractionDestination::besideArchive());
    return settled.kind == ExtractionDestination::Kind::folder ? settled.folder : QFileInfo(archive).absolutePath();
}

void ExtractSheetModel::start()
{
    const auto& request = m_service->picking();
    if (!request)
        return;
    // An empty m_archive marks a new sheet. It has to be read before the next line fills it; a
    // second request in an open sheet then keeps the folder and the wrap choice.
    const bool fresh = m_archive.isEmpty();
    m_archive = request->archive;
    m_others = request->others;
    // With both results empty, phase() says "reading" until the callback fills one of them.
    m_inspection.reset();
    m_failure.reset();
    if (fresh) {
        // The folder and the choice last as long as the sheet; the settings are read once.
        m_container = initialContainer(m_archive);
        m_wrap = AppSettings::shared().extractWrap();
    }
    // The callback keeps its own copy of this number. If a second start() raises it from 1 to 2,
    // the answer carrying 1 no longer matches and is ignored.
    const int generation = ++m_generation;
    QPointer<ExtractSheetModel> self(this);
    m_service->inspect(m_archive, [self, generation](const ArchiveResult<ArchiveInspection>& result) {
        if (!self || generation != self->m_generation)
            return;
        if (const ArchiveError* error = errorOf(result))
            self->m_failure = *error;
        else
            self->m_inspection = *valueOf(result);
        Q_EMIT self->changed();
    });
    Q_EMIT changed();
}

QString ExtractSheetModel::archiveName() const { return lastComponent(m_archive); }

QString ExtractSheetModel::phase() const
{
    if (m_failure)
        return QStringLiteral("failed");
    return m_inspection ? QStringLiteral("loaded") : QStringLiteral("reading");
}

QString ExtractSheetModel::fileCountText() const { return m_inspection ? QString::number(m_inspection->fileCount) : QString(); }
QString ExtractSheetModel::compressedText() const { return m_inspection ? sizeText(m_inspection->compressedSize) : QString(); }
QString ExtractSheetModel::extractedText() const { return m_inspection ? sizeText(m_inspection->uncompressedSize) : QString(); }
QString ExtractSheetModel::containerName() const { return lastComponent(m_container); }

void ExtractSheetModel::setWrap(bool wrap)
{
    if (wrap == m_wrap)
        return;
    m_wrap = wrap;
    Q_EMIT changed();
}

bool ExtractSheetModel::wrapShown() const
{
    // A single top-level directory already keeps the items together, and one file needs no folder:
    // 1 loose file hides the choice, 2 show it. plan() is given m_wrap even while the choice is
    // hidden.
    return m_inspection && !m_inspection->hasSingleTopLevelDirectory && m_inspection->fileCount >= 2;
}

std::optional<ExtractionPlan> ExtractSheetModel::plan() const
{
    if (!m_inspection)
        return std::nullopt;
    return ArchiveService::plan(*m_inspection, ExtractionDestination::into(m_container, m_wrap));
}

std::optional<ArchiveError> ExtractSheetModel::shortfall() const
{
    const std::optional<ExtractionPlan> p = plan();
    // No plan also gives no shortfall, so an empty answer alone does not mean there is room;
    // canExtract() tests m_inspection as well.
    return p ? m_service->spaceShortfall(*p) : std::nullopt;
}

QString ExtractSheetModel::landingLine() const
{
    const std::optional<ExtractionPlan> p = plan();
    if (!p)
        return {};
    // A root equal to the container means no folder is added around the items. With container
    // /data/in and the one top-level name "photos" the line reads "in/photos".
    if (p->destinationRoot == p->container && m_inspection->topLevelNames.size() == 1)
        return tr("Lands in %1/%2").arg(lastComponent(p->destinationRoot), m_inspection->topLevelNames.first());
    if (p->destinationRoot == p->container)
        return tr("Lands loose in %1").arg(lastComponent(p->destinationRoot));
    return tr("Lands in %1/%2").arg(lastComponent(QFileInfo(p->destinationRoot).absolutePath()), lastComponent(p->destinationRoot));
}

QString ExtractSheetModel::firstNote() const
{
    // Missing room takes the place of the conflict note; firstNoteIsSpace() tells the two apart.
    if (const std::optional<ArchiveError> room = shortfall())
        return room->message();
    const std::optional<ExtractionPlan> p = plan();
    if (!p || p->conflicts.isEmpty())
        return {};
    if (p->conflicts.size() == 1)
        return tr("\u201c%1\u201d is already there. Quillmoor will ask what to do with it.").arg(lastComponent(p->conflicts.first()));
    return countText(p->conflicts.size(), tr("%n item is already there. Quillmoor will ask what to do with it."),
                     tr("%n items are already there. Quillmoor will ask what to do with them."));
}

QString ExtractSheetModel::secondNote() const
{
    if (!m_inspection || m_inspection->unsupportedMethods.isEmpty())
        return {};
    return tr("Some items use compression Quillmoor doesn\u2019t read (%1). They will be left out.")
        .arg(m_inspection->unsupportedMethods.join(QStringLiteral(", ")));
}

QString ExtractSheetModel::archiveCountText() const
{
    // The shown archive counts too: two others make 3 archives, and a lone archive gives no text.
    return m_others.isEmpty() ? QString() : countText(m_others.size() + 1, tr("%n archive"), tr("%n archives"));
}

bool ExtractSheetModel::othersOnly() const { return m_failure && !m_others.isEmpty(); }

bool ExtractSheetModel::canExtract() const
{
    // When the first archive failed but others wait, there is no inspection and so no plan to
    // measure; the others alone make the extraction possible.
    return othersOnly() || (m_inspection && !m_failure && !shortfall());
}

void ExtractSheetModel::choose(const QUrl& folder)
{
    // A URL that is not a local file gives an empty path and is ignored.
    const QString path = folder.toLocalFile();
    if (path.isEmpty() || path == m_container)
        return;
    m_container = path;
    Q_EMIT changed();
}

void ExtractSheetModel::extract()
{
    if (!canExtract())
        return;
    // Built before cancel(), which empties m_archive. A failed first archive is left out and only
    // the others are sent.
    const QStringList list = othersOnly() ? m_others : QStringList{m_archive} + m_others;
    const ExtractionDestination destination = ExtractionDestination::into(m_container, m_wrap);
    cancel();
    m_service->extract(list, destination);
}

void ExtractSheetModel::cancel()
{
    // Makes the next start() count as a new sheet. Clearing the request does not restart this one,
    // since the pickingChanged handler needs a pending request.
    m_archive.clear();
    m_service->clearPicking();
}

} // namespace qm

#include "moc_ExtractSheetModel.cpp"
