/*
 * Runs the opener on a pool of its own and brings the result back through a mailbox, while a
 * single-shot timer runs against it. Whichever comes first settles all waiting callbacks at once;
 * a generation number tells a late result from the current one.
 */
#include "Core/Media/SoundOutputCheck.h"

#include "Platform/Mailbox.h"

#include <QThreadPool>

namespace qm {

SoundOutputCheck::SoundOutputCheck(Opener open, std::chrono::milliseconds bound, QObject* parent)
    : QObject(parent), m_open(std::move(open)), m_openers(new QThreadPool), m_mailbox(std::make_shared<Mailbox>(this))
{
    m_openers->setMaxThreadCount(kMostOpenings);
    m_overrun.setSingleShot(true);
    m_overrun.setInterval(bound);
    connect(&m_overrun, &QTimer::timeout, this, [this] {
        m_underWay = false;
        answerAll(Answer::stalled);
    });
}

SoundOutputCheck::~SoundOutputCheck()
{
    m_mailbox->close();
    // An opener stuck in a stalled server keeps the pool; one that returns finds the mailbox shut.
    if (m_out == 0)
        delete m_openers;
}

void SoundOutputCheck::ask(std::function<void(Answer)> answer)
{
    if (m_underWay) {
        m_waiting.push_back(std::move(answer));
        return;
    }
    if (m_out >= kMostOpenings) {
        answer(Answer::stalled);
        return;
    }
    m_waiting.push_back(std::move(answer));
    m_underWay = true;
    ++m_out;
    const int generation = ++m_generation;
    m_overrun.start();
    Mailbox::runThenPost<bool>(*m_openers, m_mailbox, m_open, [this, generation](bool opened) {
        // Counted down for an abandoned opening too: its thread is free again, so a new ask may
        // take the place.
        --m_out;
        // If opening 1 overruns and opening 2 has started, 1 differs from 2 and the late result
        // leaves the newer timer and callbacks alone.
        if (generation != m_generation || !m_underWay)
            return;   // given up on
        m_overrun.stop();
        m_underWay = false;
        answerAll(opened ? Answer::opens : Answer::none);
    });
}

void SoundOutputCheck::answerAll(Answer answer)
{
    // Moved out first, so a callback that calls ask() again does not grow the list being walked.
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (auto& done : waiting)
        done(answer);
}

} // namespace qm

#include "moc_SoundOutputCheck.cpp"
