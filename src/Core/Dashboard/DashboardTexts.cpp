/*
 * Hands the strings of a snapshot's lists to one `KeptTexts`, then packs them together at the end.
 * Each list or map is tested with `isDetached` before a loop takes mutable references into it,
 * because such a loop would make Qt copy a shared one. What is shared keeps its strings as they
 * are.
 */
#include "Core/Dashboard/DashboardTexts.h"

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Platform/KeptTexts.h"

namespace qm {

namespace {

void addFiles(KeptTexts& texts, QList<FileEntry>& files)
{
    // Tested here so that callers can pass any file list without a check of their own.
    if (!files.isDetached())
        return;
    for (FileEntry& file : files)
        texts.add(file.path);
}

} // namespace

void DashboardTexts::pack(DashboardSnapshot& s)
{
    KeptTexts texts;
    for (QList<FileEntry>* files : {&s.recent, &s.largestFiles, &s.staleList, &s.hugeList, &s.notOpenedInYearList,
                                    &s.emptyFileList, &s.lastUsedCandidateFiles})
        addFiles(texts, *files);
    if (s.changedBySize.isDetached()) {
        for (QList<FileEntry>& files : s.changedBySize)
            addFiles(texts, files);
    }
    if (s.recentGroups.isDetached()) {
        for (QList<RecentGroup>& groups : s.recentGroups) {
            // A detached outer map can still hold shared lists, so each level is tested by itself.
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
    // Each of the three is tested alone: one being shared doesn't keep the others from being
    // packed.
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
    // The last-used dates by path (their packed keys share the candidates' texts, being the same).
    KeptKeys<Instant> lastUsed(s.lastUsed, texts);
    if (s.reclaimable.rows.isDetached()) {
        for (ReclaimRow& row : s.reclaimable.rows) {
            if (!row.items.isDetached())
                continue;
            for (ReclaimItem& item : row.items)
                texts.add(item.path);
        }
    }
    // Has to come after the last `add` and before the dates are restored from their packed keys.
    texts.pack();
    lastUsed.restore();
}

} // namespace qm
