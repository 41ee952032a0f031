#pragma once

#include "Core/Browser/Browser.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Models/FileItem.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <ostream>

#include "support/QtPrinters.h"


namespace browsertest {

// A plain file record without touching the disk.
inline qm::FileItem file(const QString& name, qint64 size = 0, qm::FileKind kind = qm::FileKind::other,
                         const QString& folder = QStringLiteral("/f"))
{
    qm::FileItem item;
    item.path = folder + QLatin1Char('/') + name;
    item.name = name;
    item.size = size;
    item.kind = kind;
    item.isHidden = name.startsWith(QLatin1Char('.'));
    item.modified = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    item.created = item.modified;
    return item;
}

inline qm::FileItem folder(const QString& name, const QString& parent = QStringLiteral("/f"))
{
    qm::FileItem item = file(name, 0, qm::FileKind::folder, parent);
    item.isDirectory = true;
    return item;
}

// Browser settings for tests: never the dashboard, defaults as shipped unless changed.
struct TestSettings {
    qm::BrowserSettings values;
    TestSettings() { values.openDashboardOnLaunch = false; }
    qm::BrowserSettingsSource source()
    {
        return [this] { return values; };
    }
};

// Creates a browser on `start` and waits for its first listing to end.
std::unique_ptr<qm::Browser> openBrowser(const QString& start, TestSettings& settings);

// Waits until the browser has no listing running and background arrangements have landed.
bool settle(qm::Browser& browser);

QStringList names(const QList<qm::FileItem>& items);

// Creates `count` empty files named <prefix><n> in `dir` quickly (a failed test on error).
void makeFiles(const QString& dir, int count, const char* prefix = "file");

// A file of `size` bytes (holes), its folders made first; answers its path.
QString makeFile(const QString& path, qint64 size);

// Jobs the shared queue received since `before`, as kind and sources.
struct Submitted {
    qm::FileOperationKind kind;
    QStringList sources;
    bool operator==(const Submitted&) const = default;
};
QList<Submitted> jobsSince(qsizetype before);

// Waits until the shared queue runs and undoes nothing.
bool queueSettled();

} // namespace browsertest
