/*
 * Gives the archive tests a scratch folder, a way to build and extract an archive in it, and ways
 * to look at what came out. A test writes a ZipWriter to the archive path and calls extract, which
 * reads the archive and passes its summary to the extractor. It then compares the tree and asks
 * whether anything outside changed. resultOf unwraps a run that should have succeeded and fails
 * the test if it did not.
 */
#pragma once

#include "Core/Archive/ZipArchive.h"
#include "Core/Archive/ZipExtractor.h"
#include "support/TestSupport.h"
#include "support/ZipWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qmtest {

// A sandbox to extract into, inside a parent that also holds a canary file and the archive: whatever
// lands outside the sandbox, or touches the canary, shows in `outsideUntouched()`.
struct Sandbox {
    // Only the canary is written here. The sandbox folder itself is left to the extraction, which
    // is why extract passes createdDestination as true unless told otherwise.
    explicit Sandbox(QString folder = makeTempDir(QStringLiteral("archive"))) : parent(std::move(folder)) { writeFile(canary, "canary"); }

    // Must stay declared first: members are initialised in declaration order, and the three paths
    // below are built from it.
    QString parent;
    QString root = parent + QStringLiteral("/sandbox");
    QString archive = parent + QStringLiteral("/test.zip");
    QString canary = parent + QStringLiteral("/canary.txt");

    bool write(const ZipWriter& zip) const { return zip.write(archive); }

    qm::ArchiveResult<qm::ExtractionResult> extract(qm::ZipExtractor::Environment env = qm::ZipExtractor::Environment::standard(),
                                                    qm::CancelToken cancel = qm::makeCancelToken(),
                                                    bool createdDestination = true) const
    {
        const auto read = qm::ZipArchive::read(archive);
        // A refusal by the reader is returned as the run's own error, so tests need not tell the
        // two stages apart.
        if (const qm::ArchiveError* error = qm::errorOf(read))
            return *error;
        return qm::ZipExtractor::extract({archive, root, {}, createdDestination}, qm::valueOf(read)->summary, cancel, {}, env);
    }

    bool outsideUntouched() const
    {
        const QStringList names = QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names)
            if (name != QLatin1String("sandbox") && name != QLatin1String("test.zip") && name != QLatin1String("canary.txt"))
                return ADD_FAILURE() << "outside the sandbox: " << name.toStdString(), false;
        return readFileBytes(canary) == "canary";
    }

    // Every item below the sandbox, relative, sorted; links marked "@", folders "/".
    QStringList tree() const { return treeOf(root); }
    static QStringList treeOf(const QString& folder)
    {
        QStringList out;
        // QDir::System makes broken links appear in the listing. Without FollowSymlinks the
        // iterator lists a link but does not descend into it.
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st;
            ::lstat(QFile::encodeName(path).constData(), &st);
            // lstat looks at the link itself, so a link to a folder gets "@" and not "/". The + 1
            // drops the slash after the folder: "/t/s/a/b" below "/t/s" becomes "a/b".
            out.append(path.mid(folder.size() + 1) + (S_ISLNK(st.st_mode) ? QStringLiteral("@") : S_ISDIR(st.st_mode) ? QStringLiteral("/") : QString()));
        }
        out.sort();
        return out;
    }
};

inline const qm::ExtractionResult& resultOf(const qm::ArchiveResult<qm::ExtractionResult>& r)
{
    // Static, so that the returned reference stays valid after a failure. On success the reference
    // points into r, so the caller must keep the outcome alive while using it.
    static const qm::ExtractionResult none;
    if (const qm::ArchiveError* e = qm::errorOf(r)) {
        ADD_FAILURE() << "extraction failed: " << e->message().toStdString() << " / " << e->text.toStdString();
        return none;
    }
    return *qm::valueOf(r);
}

} // namespace qmtest
