#pragma once

// The extract sheet's state: the archive service's pending request, the inspection of its first
// archive (read off the main thread by the service), the destination folder and the wrap choice that
// last as long as the sheet, and everything derived from them (the plan, the landing line, the notes,
// whether Extract is possible). The plan and the room are asked afresh whenever the folder or the
// choice changes. Main thread. A failed inspection is shown, never thrown; a late inspection of an
// archive the sheet no longer shows is dropped.

#include "Core/Archive/ArchiveError.h"
#include "Core/Archive/ExtractionPlan.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qm {

class ArchiveService;

class ExtractSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Set while the sheet is shown: the sheet starts from the service's request and the settings.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // The service whose request the sheet shows (the shared one unless the gallery gives another).
    Q_PROPERTY(QObject* service READ serviceObject WRITE setServiceObject NOTIFY activeChanged)
    Q_PROPERTY(QString archiveName READ archiveName NOTIFY changed)
    Q_PROPERTY(QString phase READ phase NOTIFY changed)                  // "reading", "loaded", "failed"
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY changed)
    Q_PROPERTY(bool failureIsPassword READ failureIsPassword NOTIFY changed)
    Q_PROPERTY(QString fileCountText READ fileCountText NOTIFY changed)
    Q_PROPERTY(QString compressedText READ compressedText NOTIFY changed)
    Q_PROPERTY(QString extractedText READ extractedText NOTIFY changed)
    Q_PROPERTY(bool destinationShown READ destinationShown NOTIFY changed)
    Q_PROPERTY(QString container READ container NOTIFY changed)
    Q_PROPERTY(QString containerName READ containerName NOTIFY changed)
    Q_PROPERTY(bool wrap READ wrap WRITE setWrap NOTIFY changed)
    Q_PROPERTY(bool wrapShown READ wrapShown NOTIFY changed)
    Q_PROPERTY(QString landingLine READ landingLine NOTIFY changed)
    Q_PROPERTY(QString firstNote READ firstNote NOTIFY changed)
    Q_PROPERTY(bool firstNoteIsSpace READ firstNoteIsSpace NOTIFY changed)
    Q_PROPERTY(QString secondNote READ secondNote NOTIFY changed)
    Q_PROPERTY(QString archiveCountText READ archiveCountText NOTIFY changed)
    Q_PROPERTY(bool canExtract READ canExtract NOTIFY changed)
public:
    explicit ExtractSheetModel(QObject* parent = nullptr);

    QObject* serviceObject() const;
    void setServiceObject(QObject* service);

    bool active() const { return m_active; }
    void setActive(bool active);

    QString archiveName() const;
    QString phase() const;
    QString failureMessage() const { return m_failure ? m_failure->message() : QString(); }
    bool failureIsPassword() const { return m_failure && m_failure->kind == ArchiveError::Kind::passwordRequired; }
    QString fileCountText() const;
    QString compressedText() const;
    QString extractedText() const;
    bool destinationShown() const { return !m_failure || othersOnly(); }
    QString container() const { return m_container; }
    QString containerName() const;
    bool wrap() const { return m_wrap; }
    void setWrap(bool wrap);
    bool wrapShown() const;
    QString landingLine() const;
    QString firstNote() const;
    bool firstNoteIsSpace() const { return shortfall().has_value(); }
    QString secondNote() const;
    QString archiveCountText() const;
    bool canExtract() const;

    // A folder picked in the folder dialog (a file URL).
    Q_INVOKABLE void choose(const QUrl& folder);
    // Return or the Extract button: hands the archives to the service and closes the sheet.
    Q_INVOKABLE void extract();
    // Escape or Cancel.
    Q_INVOKABLE void cancel();

    std::optional<ExtractionPlan> plan() const;
    std::optional<ArchiveError> shortfall() const;
    // The destination shown first: the settings' folder when it names an existing one, else the
    // archive's own folder.
    static QString initialContainer(const QString& archive);

Q_SIGNALS:
    void activeChanged();
    void changed();

private:
    void start();
    bool othersOnly() const;

    ArchiveService* m_service = nullptr;
    QMetaObject::Connection m_follow;
    bool m_active = false;
    QString m_archive;
    QStringList m_others;
    std::optional<ArchiveInspection> m_inspection;
    std::optional<ArchiveError> m_failure;
    QString m_container;
    bool m_wrap = true;
    int m_generation = 0;
};

} // namespace qm
