#pragma once

// Which copy of a duplicate group to keep, and why. A copy whose name every other copy's name
// derives from ("report.txt" beside "report copy.txt", "report (2).txt") is the original; a copy
// alone in a filed place (Documents, Pictures, Videos, Music) is where the user keeps things; cache,
// Trash and build folders are the worst places to keep one. Pure functions over path texts and the
// index's file records; any thread. The home folder is read once.

#include "Core/Index/FileList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

enum class FilePlace { derived = -2, staging = -1, ordinary = 0, filed = 1 };
enum class KeepReason { originalName, filedLocation };

struct KeepAdvice {
    QString path;
    KeepReason reason = KeepReason::originalName;
    bool operator==(const KeepAdvice&) const = default;
};

class DuplicateAdvisor {
public:
    // Up to three names `name` may have been copied from, nearest first.
    static QStringList origins(const QString& name);
    static FilePlace place(const QString& folder);
    static std::optional<KeepAdvice> advice(const QList<FileEntry>& entries);
    static QString keeper(const QList<FileEntry>& entries, const std::optional<KeepAdvice>& advice);

    // The home folder the places are judged against (tests point it at their own).
    static void setHomeForTesting(const QString& home);

private:
    static std::optional<QString> strippingMarker(const QString& name);
};

} // namespace qm
