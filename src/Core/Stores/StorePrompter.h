#pragma once

// The confirmations the stores ask before they forget something (clear a shelf, delete a shelf or a
// collection) and the name prompt. A store hands a request to a prompter and goes on when the answer
// comes back; the answer may come at once (tests, scripted prompters) or later from a view.
// `PromptQueue` is the prompter of the running program: it holds the request on screen as observable
// state, and the main window shows it and calls answer(). Main thread only. A request that is never
// answered simply never continues; nothing is changed until the answer arrives.

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace qm {

struct PromptRequest {
    QString message;             // the alert's message text
    QString information;         // its informative text
    QStringList buttons;         // first to last; the first is the default, the last cancels
    QString suppressionTitle;    // a "Don't ask again" check box when not empty
    bool hasTextField = false;   // the name prompt's single-line field
    QString initialText;
    QString placeholder;
    bool destructive = false;    // the default button cannot be undone: it is drawn in red
};

struct PromptAnswer {
    int button = -1;             // index into the request's buttons; -1 when dismissed
    bool suppressed = false;     // the check box was ticked
    QString text;                // the field's text, untrimmed
};

class StorePrompter {
public:
    virtual ~StorePrompter() = default;
    virtual void ask(const PromptRequest& request, std::function<void(const PromptAnswer&)> answer) = 0;
};

class PromptQueue : public QObject, public StorePrompter {
    Q_OBJECT
    Q_PROPERTY(bool pending READ isPending NOTIFY requestChanged)
    Q_PROPERTY(QString message READ message NOTIFY requestChanged)
    Q_PROPERTY(QString information READ information NOTIFY requestChanged)
    Q_PROPERTY(QStringList buttons READ buttons NOTIFY requestChanged)
    Q_PROPERTY(QString suppressionTitle READ suppressionTitle NOTIFY requestChanged)
    Q_PROPERTY(bool hasTextField READ hasTextField NOTIFY requestChanged)
    Q_PROPERTY(QString initialText READ initialText NOTIFY requestChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY requestChanged)
    Q_PROPERTY(bool destructive READ destructive NOTIFY requestChanged)

public:
    static PromptQueue& shared();

    void ask(const PromptRequest& request, std::function<void(const PromptAnswer&)> answer) override;

    bool isPending() const { return !m_queue.empty(); }
    QString message() const { return current().message; }
    QString information() const { return current().information; }
    QStringList buttons() const { return current().buttons; }
    QString suppressionTitle() const { return current().suppressionTitle; }
    bool hasTextField() const { return current().hasTextField; }
    QString initialText() const { return current().initialText; }
    QString placeholder() const { return current().placeholder; }
    bool destructive() const { return current().destructive; }

    // The view's answer to the request on screen; the next queued request follows.
    Q_INVOKABLE void answer(int button, bool suppressed = false, const QString& text = {});

Q_SIGNALS:
    void requestChanged();

private:
    struct Entry {
        PromptRequest request;
        std::function<void(const PromptAnswer&)> answer;
    };
    const PromptRequest& current() const;
    std::deque<Entry> m_queue;
};

// The modal name prompt: title, message, a field holding `initial` with the placeholder "Name",
// buttons "Save" and "Cancel". `done` gets the trimmed name, or nothing for "Cancel" or a blank name.
class NamePrompt {
public:
    static void ask(StorePrompter& prompter, const QString& title, const QString& message,
                    const QString& initial, std::function<void(std::optional<QString>)> done);
};

} // namespace qm
