/*
 * Keeps one queue of requests in descending priority and answers what shows, what locks and what
 * is on top by reading it. Only submit and withdraw alter the queue, and both emit changed once it
 * is final, so a listener can read it at once. present turns a bare id into a full request through
 * the catalogue before submitting it. answerHead leaves the queue alone: it emits answered, and
 * the request stays until something withdraws it.
 */
#include "Core/Window/Presenter.h"

#include <algorithm>

namespace qm {

QString PresentationRequest::kindName(Kind kind)
{
    switch (kind) {
    case Kind::sheet: return QStringLiteral("sheet");
    case Kind::question: return QStringLiteral("question");
    case Kind::prompt: return QStringLiteral("prompt");
    case Kind::overlay: return QStringLiteral("overlay");
    case Kind::tourStep: return QStringLiteral("tourStep");
    }
    return {};
}

Presenter::Presenter(QList<PresentationRequest> catalogue, QObject* parent)
    : QObject(parent)
    , m_catalogue(std::move(catalogue))
{
}

Presenter::~Presenter() = default;

PresentationRequest Presenter::request(const QString& id) const
{
    for (const PresentationRequest& known : m_catalogue)
        if (known.id == id)
            return known;
    return PresentationRequest{id, PresentationRequest::Kind::sheet, 0, true};
}

void Presenter::submit(const PresentationRequest& request)
{
    const auto same = std::find_if(m_queue.begin(), m_queue.end(), [&](const auto& r) { return r.id == request.id; });
    if (same != m_queue.end()) {
        // Equality covers id, kind, priority and locks. An identical request keeps its place and
        // nothing is emitted; one that differs loses its place and goes behind its equals.
        if (*same == request)
            return;
        // Erasing comes before the search for the new place, because it invalidates iterators into
        // the list.
        m_queue.erase(same);
    }
    // After every request of the same or a higher priority: the first to come shows first.
    const auto at = std::find_if(m_queue.begin(), m_queue.end(), [&](const auto& r) { return r.priority < request.priority; });
    // With priorities 700, 240, 110 queued, a new 240 lands just before the 110; with nothing
    // lower, the position is the end.
    m_queue.insert(at, request);
    Q_EMIT changed();
}

void Presenter::withdraw(const QString& id)
{
    if (m_queue.removeIf([&](const PresentationRequest& r) { return r.id == id; }) > 0)
        Q_EMIT changed();
}

void Presenter::present(const QString& id, bool on)
{
    if (on)
        submit(request(id));
    else
        withdraw(id);
}

bool Presenter::contains(const QString& id) const
{
    return std::any_of(m_queue.begin(), m_queue.end(), [&](const auto& r) { return r.id == id; });
}

std::optional<PresentationRequest> Presenter::head() const
{
    return m_queue.isEmpty() ? std::nullopt : std::optional(m_queue.first());
}

std::optional<PresentationRequest> Presenter::top(PresentationRequest::Kind kind) const
{
    for (const PresentationRequest& r : m_queue)
        if (r.kind == kind)
            return r;
    return std::nullopt;
}

QString Presenter::topId(const QString& kindName) const
{
    for (const PresentationRequest& r : m_queue)
        if (PresentationRequest::kindName(r.kind) == kindName)
            return r.id;
    return {};
}

bool Presenter::isModal() const
{
    // The whole queue counts, not just the head: a non-locking request at 500 over a locking one
    // at 130 still makes the window modal.
    return std::any_of(m_queue.begin(), m_queue.end(), [](const auto& r) { return r.locks; });
}

bool Presenter::blocksContent() const
{
    using K = PresentationRequest::Kind;
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [](const auto& r) { return r.locks && (r.kind == K::overlay || r.kind == K::tourStep); });
}

bool Presenter::answerHead(bool confirm)
{
    if (m_queue.isEmpty())
        return false;
    // A copy: the owner's answer withdraws the request while the signal is out.
    const QString id = m_queue.first().id;
    // The true returned below means the signal went out, not that a listener acted on it.
    Q_EMIT answered(id, confirm);
    return true;
}

QString Presenter::headId() const { return m_queue.isEmpty() ? QString() : m_queue.first().id; }

QString Presenter::headKind() const
{
    return m_queue.isEmpty() ? QString() : PresentationRequest::kindName(m_queue.first().kind);
}

QStringList Presenter::queuedIds() const
{
    QStringList ids;
    for (const PresentationRequest& r : m_queue)
        ids.append(r.id);
    return ids;
}

} // namespace qm

#include "moc_Presenter.cpp"
