#pragma once

// The one owner of what a window shows over its content. Everything shown there (a sheet, a
// question, a prompt, an overlay, a tour stop) is a request submitted here under an id and taken
// back by that id; the queue holds them highest priority first, so its head is what is on top and
// answers Escape and Return (`answerHead`: the window's key router hands them here, and the head's
// owner runs its cancel or default action), and what waits behind it comes up when it is dismissed. "Is something
// modal?" has one answer, `isModal()`: some request locks the window (its commands, its rows' clicks
// and keys, its interaction lock). `blocksContent()` is the stronger lock of the first-run layer and
// the tour: the content takes no input at all.
//
// Each window owns one (the main window's is its WindowPresenter; the settings window gets one of
// its own). A window's catalogue names the requests it knows: their kind, priority and lock, so a
// view submits by id alone (`present(id, on)`). An id outside the catalogue is a locking sheet at
// priority 0 (below every named one). Main thread only; nothing here fails.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

// One thing shown over the window's content.
struct PresentationRequest {
    enum class Kind { sheet, question, prompt, overlay, tourStep };

    QString id;              // who asks ("trash", "preview", "shelf"); one request per id
    Kind kind = Kind::sheet;
    int priority = 0;        // higher shows over lower
    bool locks = true;       // while queued the window's commands, rows and lock keep still

    static QString kindName(Kind kind);   // "sheet", "question", "prompt", "overlay", "tourStep"
    bool operator==(const PresentationRequest&) const = default;
};

class Presenter : public QObject {
    Q_OBJECT
    // The request on top: its id and kind name ("" when nothing shows).
    Q_PROPERTY(QString headId READ headId NOTIFY changed)
    Q_PROPERTY(QString headKind READ headKind NOTIFY changed)
    // The ids queued, head first.
    Q_PROPERTY(QStringList queuedIds READ queuedIds NOTIFY changed)
    Q_PROPERTY(bool modal READ isModal NOTIFY changed)
    Q_PROPERTY(bool contentBlocked READ blocksContent NOTIFY changed)

public:
    explicit Presenter(QList<PresentationRequest> catalogue = {}, QObject* parent = nullptr);
    ~Presenter() override;

    // The request the catalogue names `id`, else a locking sheet at priority 0.
    PresentationRequest request(const QString& id) const;

    // Queues `request` after those of the same or a higher priority, replacing one of the same id.
    // Observers are told only of a change.
    void submit(const PresentationRequest& request);
    void withdraw(const QString& id);
    // Submits the catalogue's request `id` when `on`, else withdraws it.
    Q_INVOKABLE void present(const QString& id, bool on);

    Q_INVOKABLE bool contains(const QString& id) const;
    const QList<PresentationRequest>& queue() const { return m_queue; }
    std::optional<PresentationRequest> head() const;
    // The highest request of `kind`: what that layer shows.
    std::optional<PresentationRequest> top(PresentationRequest::Kind kind) const;
    Q_INVOKABLE QString topId(const QString& kindName) const;

    bool isModal() const;
    bool blocksContent() const;

    // Escape (`confirm` false: the head's cancel) or Return (its default action), handed to the head
    // alone: `answered(headId, confirm)` goes out for its owner. False when nothing is queued: the
    // key belongs to the content.
    Q_INVOKABLE bool answerHead(bool confirm);

    QString headId() const;
    QString headKind() const;
    QStringList queuedIds() const;

Q_SIGNALS:
    void changed();
    void answered(const QString& id, bool confirm);

private:
    QList<PresentationRequest> m_catalogue;
    QList<PresentationRequest> m_queue;   // highest priority first; ties in order of arrival
};

} // namespace qm
