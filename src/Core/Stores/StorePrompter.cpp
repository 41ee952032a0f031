/*
 * Turns a store's question into observable state and hands the reply back to the store's callback.
 * Requests wait first in, first out, and the front one is on screen; answer() removes it and then
 * runs its callback. NamePrompt builds its request on top of this and reduces the reply to a name
 * or nothing.
 */
#include "Core/Stores/StorePrompter.h"

#include <QCoreApplication>

namespace qm {

PromptQueue& PromptQueue::shared()
{
    static PromptQueue* queue = new PromptQueue;   // lives as long as the process
    return *queue;
}

const PromptRequest& PromptQueue::current() const
{
    static const PromptRequest none;
    return m_queue.empty() ? none : m_queue.front().request;
}

void PromptQueue::ask(const PromptRequest& request, std::function<void(const PromptAnswer&)> answer)
{
    m_queue.push_back(Entry{request, std::move(answer)});
    // A request queued behind another leaves the visible one unchanged, so no signal is due.
    if (m_queue.size() == 1)
        Q_EMIT requestChanged();
}

void PromptQueue::answer(int button, bool suppressed, const QString& text)
{
    if (m_queue.empty())
        return;
    // The entry leaves the queue before its callback runs, so a callback that calls ask() again
    // joins behind the requests still waiting.
    Entry entry = std::move(m_queue.front());
    m_queue.pop_front();
    Q_EMIT requestChanged();
    if (entry.answer)
        entry.answer(PromptAnswer{button, suppressed, text});
}

void NamePrompt::ask(StorePrompter& prompter, const QString& title, const QString& message,
                     const QString& initial, std::function<void(std::optional<QString>)> done)
{
    PromptRequest request;
    request.message = title;
    request.information = message;
    request.buttons = {QCoreApplication::translate("NamePrompt", "Save"),
                       QCoreApplication::translate("NamePrompt", "Cancel")};
    request.hasTextField = true;
    request.initialText = initial;
    request.placeholder = QCoreApplication::translate("NamePrompt", "Name");
    prompter.ask(request, [done = std::move(done)](const PromptAnswer& answer) {
        // Cancel (1) and a dismissal (-1) both end here.
        if (answer.button != 0) {
            done(std::nullopt);
            return;
        }
        const QString name = answer.text.trimmed();
        done(name.isEmpty() ? std::nullopt : std::optional<QString>(name));
    });
}

} // namespace qm

#include "moc_StorePrompter.cpp"
