#pragma once

// Turns a rename pipeline and a batch of items into a preview: for every item its current name, the
// name the enabled steps give it and, where that name cannot be applied safely, why. It only reads
// the disk (one statx per item, an lstat per changed name); it never renames anything.
//
// Pure and reentrant: call it on a worker; runs may overlap. A run stops early (answering none) once
// its cancel token is set; it checks the token per item and per conflict. A typed regular
// expression runs under a PCRE2 match limit, so a pattern that backtracks without end fails that
// match (the name stays as it was) instead of holding the worker.
//
// Linux rules: names compare after NFC normalisation (a decomposed and a precomposed accent are
// one name here, as the user sees them); a name that is not UTF-8 travels with its bytes escaped
// (NativePath) and keeps them; a proposal over 255 bytes is a conflict, not a failed job; a change
// of case only is let through unchecked only when no other item holds the new name.

#include "Core/Rename/RenameStep.h"
#include "Platform/CancelToken.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

struct RenameCandidate {
    QString path;       // the item where it lies now
    QString original;   // its current name
    QString proposed;   // the name the pipeline gives it; equal to original when nothing changes
    std::optional<QString> conflict;

    bool operator==(const RenameCandidate&) const = default;
    bool isChanging() const { return !conflict && proposed != original; }
};

struct RenamePreview {
    QList<RenameCandidate> candidates;
    QList<RenameCandidate> changing;   // changed and free of conflicts, in batch order
    int conflictCount = 0;

    bool operator==(const RenamePreview&) const = default;
    static RenamePreview from(QList<RenameCandidate> candidates);
};

class RenameEngine {
public:
    struct Run {
        QDateTime now = QDateTime::currentDateTime();   // "today", and the date of unreadable items
        CancelToken cancel;
    };

    // One candidate per path, in order; none when the run was cancelled.
    static std::optional<QList<RenameCandidate>> preview(const QList<RenameStep>& steps, const QStringList& paths,
                                                         const Run& run);
    static QList<RenameCandidate> preview(const QList<RenameStep>& steps, const QStringList& paths);

    // Pieces the tests reach directly.
    struct Split {
        QString base;
        QString ext;
    };
    static Split split(const QString& name, bool isFolder);
    static QString sanitise(const QString& base, bool keepingLeadingDot);
    // Expands "$n" in a regular-expression replacement template ("\" escapes the next character).
    static QString expandTemplate(const QString& replacement, const QStringList& captures);
    // The match-limit prefix a typed regular expression runs under.
    static constexpr int regexMatchLimit = 100000;
    static constexpr int nameByteLimit = 255;
};

} // namespace qm
