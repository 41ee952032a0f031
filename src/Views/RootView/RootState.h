#pragma once

#include "Core/Browser/Browser.h"
#include "Core/OnboardingFlow/OnboardingFlow.h"
#include "Core/Window/WindowPresenter.h"
#include "RootPrompts.h"
#include "RootSheet.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

namespace qm {



// The main window's link to the shared models it presents and follows (it submits their requests to
// the window's presenter, the one owner of what shows on top): the stored column widths,
// the first-run flag that mounts the content, the one sheet (by priority, from the requests in the
// browser's window presenter, the archive service and the copy queue), the Trash confirmation, the
// extraction-conflict question and the file-operation notice, and the re-listing after each finished
// operation. On a first run the content is also mounted `mountDelay` (8 s) after the introduction
// reaches its last page, if it is still there then (each arrival starts its own wait, which nothing
// cancels), so the window behind the last page is ready before the introduction ends.
// The extract sheet's request and the conflict question follow the archive service (answers
// go back to it); the copy-queue picker is the copy queue's. One per window;
// main thread. Nothing here fails: a request without a browser is simply absent.
class RootState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window's browser (the process's one Browser); none in windows without one.
    Q_PROPERTY(QObject* browser READ browserObject WRITE setBrowserObject NOTIFY browserChanged)
    // The window's presenter (a Presenter): the one owner of what shows over the content; the
    // browser's WindowPresenter (palette, sheets' requests, the Trash question), else one of its own.
    Q_PROPERTY(QObject* presenter READ presenterObject NOTIFY browserChanged)

    // --- settings the layout reads and the handles write
    Q_PROPERTY(double sidebarWidth READ sidebarWidth WRITE setSidebarWidth NOTIFY sidebarWidthChanged)
    Q_PROPERTY(double inspectorWidth READ inspectorWidth WRITE setInspectorWidth NOTIFY inspectorWidthChanged)
    Q_PROPERTY(bool animationsEnabled READ animationsEnabled NOTIFY animationsEnabledChanged)
    Q_PROPERTY(QString displayKey READ displayKey NOTIFY displayKeyChanged)
    Q_PROPERTY(bool firstLaunchCompleted READ firstLaunchCompleted WRITE setFirstLaunchCompleted NOTIFY firstLaunchCompletedChanged)
    // Whether the control panel shows (the control-panel store's flag).
    Q_PROPERTY(bool controlPanelOpen READ controlPanelOpen WRITE setControlPanelOpen NOTIFY controlPanelOpenChanged)
    // Goes from false to true once: the working area is built from then on.
    Q_PROPERTY(bool appMounted READ appMounted NOTIFY appMountedChanged)

    // --- the sheet
    Q_PROPERTY(QString sheetKind READ sheetKind NOTIFY sheetChanged)      // "" when none
    Q_PROPERTY(QString sheetId READ sheetId NOTIFY sheetChanged)
    Q_PROPERTY(QStringList sheetPaths READ sheetPaths NOTIFY sheetChanged)
    Q_PROPERTY(QString extractPicking READ extractPicking WRITE setExtractPicking NOTIFY sheetChanged)
    Q_PROPERTY(bool copyQueuePicking READ copyQueuePicking WRITE setCopyQueuePicking NOTIFY sheetChanged)

    // --- the question shown: the presenter's top question ("trash", "conflict", "notice", "alert"; "" none)
    Q_PROPERTY(QString question READ question NOTIFY questionChanged)

    // --- Trash confirmation
    Q_PROPERTY(bool trashAsked READ trashAsked NOTIFY trashChanged)
    Q_PROPERTY(QString trashPrompt READ trashPrompt NOTIFY trashChanged)
    Q_PROPERTY(QString trashMessage READ trashMessage NOTIFY trashChanged)

    // --- extraction conflict
    Q_PROPERTY(bool conflictAsked READ conflictAsked NOTIFY conflictChanged)
    Q_PROPERTY(QString conflictPrompt READ conflictPrompt NOTIFY conflictChanged)
    Q_PROPERTY(QString conflictMessage READ conflictMessage NOTIFY conflictChanged)

    // --- operation notice
    Q_PROPERTY(bool noticeShown READ noticeShown NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeTitle READ noticeTitle NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeBody READ noticeBody NOTIFY noticeChanged)
    Q_PROPERTY(bool noticeCanExpand READ noticeCanExpand NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeRecoveryTitle READ noticeRecoveryTitle NOTIFY noticeChanged)

    // --- an alert from the browser (an eject the system refused)
    Q_PROPERTY(bool alertShown READ alertShown NOTIFY alertChanged)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY alertChanged)
    Q_PROPERTY(QString alertMessage READ alertMessage NOTIFY alertChanged)
public:
    // The archive service's first waiting conflict, as the question shows it.
    struct Conflict {
        QStringList conflicts;   // the existing items in the way
        QString container;       // the folder the contents land in
    };
    enum class ConflictAnswer { merge, replace, keepBoth };

    static constexpr std::chrono::milliseconds mountDelay{8000};

    explicit RootState(QObject* parent = nullptr);
    // Tests hand their own introduction and wait.
    RootState(OnboardingFlow& flow, std::chrono::milliseconds mountAfterReady, QObject* parent = nullptr);
    ~RootState() override;

    QObject* browserObject() const;
    void setBrowserObject(QObject* object);
    Browser* browser() const { return m_browser; }
    // The browser's window presenter; none without a browser.
    WindowPresenter* window() const;
    // Where the window's requests go: the browser's window presenter, else the state's own.
    Presenter& presenter() const;
    QObject* presenterObject() const { return &presenter(); }

    double sidebarWidth() const;
    void setSidebarWidth(double width);
    double inspectorWidth() const;
    void setInspectorWidth(double width);
    bool animationsEnabled() const;
    QString displayKey() const;
    bool firstLaunchCompleted() const;
    void setFirstLaunchCompleted(bool done);
    bool appMounted() const { return m_mounted; }
    bool controlPanelOpen() const;
    void setControlPanelOpen(bool open);

    RootSheet::Requests sheetRequests() const;
    std::optional<RootSheet> activeSheet() const;
    QString sheetKind() const;
    QString sheetId() const;
    QStringList sheetPaths() const;
    QString extractPicking() const { return extractPickingArchive().value_or(QString()); }
    void setExtractPicking(const QString& archive);
    bool copyQueuePicking() const;
    void setCopyQueuePicking(bool picking);
    // The sheet `id` was closed (its own close button, Escape, a click outside): only its request
    // is cleared; a waiting request comes up next.
    Q_INVOKABLE void dismissSheet(const QString& id);
    // Every request cleared at once.
    Q_INVOKABLE void dismissSheets();

    QString question() const { return m_question; }

    bool trashAsked() const;
    QString trashPrompt() const;
    QString trashMessage() const;
    // "Move to Trash": one trash job for exactly the pending items, then the request is cleared.
    Q_INVOKABLE void confirmTrash();
    Q_INVOKABLE void cancelTrash();

    bool conflictAsked() const { return m_conflict.has_value(); }
    QString conflictPrompt() const;
    QString conflictMessage() const;
    void setConflict(std::optional<Conflict> conflict);
    // "merge", "keepBoth" or "replace": handed on with the conflict shown, which is then cleared.
    Q_INVOKABLE void answerConflict(const QString& answer);
    Q_INVOKABLE void cancelConflict();

    bool noticeShown() const;
    QString noticeTitle() const;
    QString noticeBody() const;
    bool noticeCanExpand() const;
    QString noticeRecoveryTitle() const;
    // The recovery button: the notice is cleared first, then its action runs.
    Q_INVOKABLE void recoverNotice();
    Q_INVOKABLE void expandNotice();
    Q_INVOKABLE void dismissNotice();

    // The newest alert wins; OK clears it.
    bool alertShown() const { return m_alert.has_value(); }
    QString alertTitle() const { return m_alert ? m_alert->first : QString(); }
    QString alertMessage() const { return m_alert ? m_alert->second : QString(); }
    Q_INVOKABLE void dismissAlert();

Q_SIGNALS:
    void browserChanged();
    void sidebarWidthChanged();
    void inspectorWidthChanged();
    void animationsEnabledChanged();
    void displayKeyChanged();
    void firstLaunchCompletedChanged();
    void appMountedChanged();
    void controlPanelOpenChanged();
    void sheetChanged();
    void questionChanged();
    void trashChanged();
    void conflictChanged();
    void noticeChanged();
    void alertChanged();
    // The answer to the conflict shown (the archive service has been handed it).
    void conflictAnswered(const QStringList& conflicts, const QString& container, qm::RootState::ConflictAnswer answer);

private:
    static const QStringList& submittedIds();
    void presentFirstRun();
    // The introduction's page changed: on the last page the mounting wait starts.
    void followOnboarding();
    void mount();
    void submitRequests();
    void withdrawRequests();
    // Follows the presenter of the window's browser (or its own): the question and the sheet shown.
    void followPresenter();
    void presenterChanged();
    void followHistory();
    void sheetInputsChanged();
    // The archive whose extract sheet the archive service asks for (its picking request), if any.
    static std::optional<QString> extractPickingArchive();

    QPointer<Browser> m_browser;
    QList<QMetaObject::Connection> m_browserLinks;
    // The presenter of a window without a browser (a gallery's, a test's).
    std::unique_ptr<Presenter> m_browserless;
    QMetaObject::Connection m_presenterLink;
    QString m_question;
    bool m_mounted = false;
    OnboardingFlow& m_flow;
    std::chrono::milliseconds m_mountAfterReady;
    std::optional<RootSheet> m_shownSheet;
    std::optional<Conflict> m_conflict;
    std::optional<QPair<QString, QString>> m_alert;   // title, message
    std::optional<QUuid> m_newestRecord;
};

} // namespace qm
