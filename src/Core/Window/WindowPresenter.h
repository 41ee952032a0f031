#pragma once

// The main window's presenter (see Presenter): the one owner of what shows over the window's
// content, with the main window's catalogue of requests (`catalogue()`, highest first). It also
// keeps the payloads of its own requests: the command palette, the preview and rename sheets, whether
// the product tour runs, and the Move to Trash question (asked at once, after a plain confirmation, or
// naming the size when the items reach the `trashWarnMB` threshold); setting one submits or withdraws
// its request. The browser keeps where the window is and what it lists; the window's sheets and
// questions read their requests here, and the file actions write them.
//
// One per browser, made on first use as the browser's child (of()): the window, its views and the
// file actions over one browser meet in one presenter. Main thread only; the size walk of a large
// Trash request runs on the pool and answers only for the newest request. Nothing here fails: an
// unreadable item counts as empty in the size walk, and the job queue reports what the Trash refused.

#include "Core/Window/Presenter.h"
#include "Models/FileItem.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace qm {

class Browser;
class Mailbox;

class WindowPresenter : public Presenter {
    Q_OBJECT
    Q_PROPERTY(bool showCommandCenter READ showCommandCenter WRITE setShowCommandCenter NOTIFY showCommandCenterChanged)
    Q_PROPERTY(bool tourActive READ tourActive WRITE setTourActive NOTIFY tourActiveChanged)

public:
    static constexpr qint64 mebibyte = 1048576;

    // The ids of the main window's requests.
    static inline const QString tour = QStringLiteral("tour");
    static inline const QString storePrompt = QStringLiteral("storePrompt");
    static inline const QString firstRun = QStringLiteral("firstRun");
    static inline const QString palette = QStringLiteral("palette");
    static inline const QString trash = QStringLiteral("trash");
    static inline const QString conflict = QStringLiteral("conflict");
    static inline const QString notice = QStringLiteral("notice");
    static inline const QString alert = QStringLiteral("alert");
    static inline const QString preview = QStringLiteral("preview");
    static inline const QString rename = QStringLiteral("rename");
    static inline const QString extract = QStringLiteral("extract");
    static inline const QString copyQueue = QStringLiteral("copyQueue");
    // The main window's requests, highest first.
    static const QList<PresentationRequest>& catalogue();

    // The presenter of `browser`, made as its child on first use.
    static WindowPresenter& of(Browser& browser);
    static const WindowPresenter& of(const Browser& browser) { return of(const_cast<Browser&>(browser)); }
    // `chosen`, else the main window's (the application's browser's): where a view's request goes.
    static Presenter& chosenOrMain(Presenter* chosen);
    ~WindowPresenter() override;

    Browser& browser() const { return m_browser; }

    // --- the command palette: open while its request is queued (one answer, whoever submitted it)
    bool showCommandCenter() const { return contains(palette); }
    void setShowCommandCenter(bool show) { present(palette, show); }

    // --- the product tour: runs while its request is queued; the window's content, its commands
    // and its keys keep still
    bool tourActive() const { return contains(tour); }
    void setTourActive(bool active) { present(tour, active); }

    // --- the sheets' requests
    const std::optional<FileItem>& previewItem() const { return m_previewItem; }
    void setPreviewItem(const std::optional<FileItem>& item);
    const std::optional<QStringList>& renameTargets() const { return m_renameTargets; }
    void setRenameTargets(const std::optional<QStringList>& paths);

    // --- the Trash question
    // Moves items to the Trash: at once, after a plain confirmation, or after a confirmation that
    // names their size when they reach the `trashWarnMB` threshold.
    void requestTrash(const QStringList& paths);
    // Items waiting for the user's Move to Trash confirmation (the main window asks). The size is
    // present only for a move at or above the large-move threshold.
    const std::optional<QStringList>& pendingTrash() const { return m_pendingTrash; }
    const std::optional<qint64>& pendingTrashBytes() const { return m_pendingTrashBytes; }
    bool hasPendingTrash() const { return m_pendingTrash.has_value(); }
    // Setting none ends the confirmation (cancel, dismiss) and clears the size too.
    void setPendingTrash(const std::optional<QStringList>& paths, std::optional<qint64> bytes = std::nullopt);
    // The confirmation's "Move to Trash" button: submits the trash job and ends the confirmation.
    Q_INVOKABLE void confirmPendingTrash();
    Q_INVOKABLE void cancelPendingTrash() { setPendingTrash(std::nullopt); }

Q_SIGNALS:
    void showCommandCenterChanged();
    void tourActiveChanged();
    void previewItemChanged();
    void renameTargetsChanged();
    void pendingTrashChanged();
    void pendingTrashBytesChanged();

private:
    explicit WindowPresenter(Browser& browser);

    // Tells the palette's and the tour's observers when their requests came or went.
    void followQueue();
    void setPendingTrashBytes(const std::optional<qint64>& bytes);
    void askTrash(const QStringList& paths);   // the question with the size already set
    void submitTrash(const QStringList& paths);
    void trashBelowThreshold(const QStringList& paths);

    Browser& m_browser;
    std::shared_ptr<Mailbox> m_mailbox;
    bool m_showCommandCenter = false;   // as last told
    bool m_tourActive = false;
    std::optional<FileItem> m_previewItem;
    std::optional<QStringList> m_renameTargets;
    std::optional<QStringList> m_pendingTrash;
    std::optional<qint64> m_pendingTrashBytes;
    quint64 m_trashRequests = 0;   // a size walk answers only for the latest request
};

} // namespace qm
