#include "Core/Dashboard/KeptTexts.h"

#include "Core/Dashboard/DashboardSnapshot.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace qm {

namespace {

// A text is the same text as another when it starts at the same place and is as long.
using Place = std::pair<const QChar*, qsizetype>;

void addFiles(KeptTexts& texts, QList<FileEntry>& files)
{
    if (!files.isDetached())
        return;
    for (FileEntry& file : files)
        texts.add(file.path);
}

} // namespace

void KeptTexts::add(QString& text)
{
    // A literal or raw text has no block of its own to leave behind.
    if (text.isEmpty() || !text.data_ptr().isMutable())
        return;
    m_texts.push_back(&text);
}

void KeptTexts::pack()
{
    QHash<Place, qsizetype> offsets;
    offsets.reserve(qsizetype(m_texts.size()));
    qsizetype total = 0;
    for (const QString* text : m_texts) {
        const Place place{text->constData(), text->size()};
        if (offsets.contains(place))
            continue;
        offsets.insert(place, total);
        total += text->size() + 1;   // each text ends with a zero, as every QString's does
    }
    if (total == 0)
        return;
    QString block(total, Qt::Uninitialized);
    QChar* out = block.data();
    for (auto it = offsets.cbegin(); it != offsets.cend(); ++it) {
        std::copy_n(it.key().first, it.key().second, out + it.value());
        out[it.value() + it.key().second] = QChar(u'\0');
    }
    for (QString* text : m_texts) {
        const qsizetype offset = offsets.value(Place{text->constData(), text->size()});
        QString::DataPointer shared = block.data_ptr();   // one more holder of the block
        shared.ptr += offset;
        shared.size = text->size();
        *text = QString(std::move(shared));
    }
    m_texts.clear();
}

void KeptTexts::packDashboard(DashboardSnapshot& s)
{
    KeptTexts texts;
    for (QList<FileEntry>* files : {&s.recent, &s.largestFiles, &s.staleList, &s.hugeList, &s.notOpenedInYearList,
                                    &s.emptyFileList})
        addFiles(texts, *files);
    if (s.changedBySize.isDetached()) {
        for (QList<FileEntry>& files : s.changedBySize)
            addFiles(texts, files);
    }
    if (s.recentGroups.isDetached()) {
        for (QList<RecentGroup>& groups : s.recentGroups) {
            if (!groups.isDetached())
                continue;
            for (RecentGroup& group : groups) {
                for (QString* text : {&group.id, &group.folder, &group.folderLabel})
                    texts.add(*text);
                addFiles(texts, group.files);
            }
        }
    }
    if (s.versionFamilies.isDetached()) {
        for (VersionFamily& family : s.versionFamilies) {
            for (QString* text : {&family.id, &family.stem, &family.directory})
                texts.add(*text);
            addFiles(texts, family.entries);
        }
    }
    for (QList<DetectedProject>* projects : {&s.projects, &s.projectsByActivity, &s.projectsByDepth}) {
        if (!projects->isDetached())
            continue;
        for (DetectedProject& project : *projects) {
            texts.add(project.path);
            texts.add(project.name);
        }
    }
    if (s.lastUsedCandidates.isDetached()) {
        for (LastUsedCandidate& candidate : s.lastUsedCandidates)
            texts.add(candidate.path);
    }
    // The last-used dates by path: a table's keys cannot change in place, so the table is made again
    // from its packed keys (which share the candidates' texts, being the same strings).
    std::vector<std::pair<QString, Instant>> lastUsed;
    if (s.lastUsed.isDetached()) {
        lastUsed.reserve(std::size_t(s.lastUsed.size()));
        for (auto it = s.lastUsed.cbegin(); it != s.lastUsed.cend(); ++it)
            lastUsed.emplace_back(it.key(), it.value());
        for (auto& [path, date] : lastUsed)
            texts.add(path);
    }
    if (s.reclaimable.rows.isDetached()) {
        for (ReclaimRow& row : s.reclaimable.rows) {
            if (!row.items.isDetached())
                continue;
            for (ReclaimItem& item : row.items)
                texts.add(item.path);
        }
    }
    texts.pack();
    if (!lastUsed.empty()) {
        QHash<QString, Instant> packed;
        packed.reserve(qsizetype(lastUsed.size()));
        for (auto& [path, date] : lastUsed)
            packed.insert(std::move(path), date);
        s.lastUsed = std::move(packed);
    }
}

} // namespace qm
