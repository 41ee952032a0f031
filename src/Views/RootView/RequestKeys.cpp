/*
 * Passes the presenter's `answered` signal on to one named request. The link is made once QML has
 * finished the object and made again when the presenter changes.
 */
#include "RequestKeys.h"

#include "Core/Window/WindowPresenter.h"

namespace qm {

RequestKeys::RequestKeys(QObject* parent) : QObject(parent) {}

RequestKeys::~RequestKeys() { disconnect(m_link); }

void RequestKeys::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

void RequestKeys::setPresenterObject(QObject* presenter)
{
    auto* typed = qobject_cast<Presenter*>(presenter);
    if (typed == m_presenter)
        return;
    m_presenter = typed;
    if (m_complete)
        follow();
    Q_EMIT presenterChanged();
}

void RequestKeys::componentComplete()
{
    m_complete = true;
    follow();
}

void RequestKeys::follow()
{
    disconnect(m_link);
    // The name is compared when an answer arrives, so a new name needs no new link. An empty name
    // matches nothing.
    m_link = connect(&WindowPresenter::chosenOrMain(m_presenter), &Presenter::answered, this, [this](const QString& id, bool confirm) {
        if (id.isEmpty() || id != m_name)
            return;
        if (confirm)
            Q_EMIT confirmed();
        else
            Q_EMIT cancelled();
    });
}

} // namespace qm

#include "moc_RequestKeys.cpp"
