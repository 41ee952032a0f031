#pragma once

// Whether a sound stream opens now, asked and answered on the main thread. Opening one waits on
// the sound server, and a server that takes the connection and then answers nothing (PulseAudio or
// PipeWire under load, or stopped) holds the opener for as long as it stalls, past its own timeout
// for good (Qt's sink then waits for a stream that failed). So the stream opens on a thread of the
// check's own, and an opening that takes longer than the bound is answered "stalled" and given up
// on. Asks while an opening is under way share its answer; while the few openings given up on are
// all still stuck, an ask is answered "stalled" at once. Nothing waits for an opener, not even the
// program's end. Main thread; late answers of openings given up on are dropped.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QThreadPool;

namespace qm {

class Mailbox;

class SoundOutputCheck : public QObject {
    Q_OBJECT
public:
    enum class Answer { opens, none, stalled };
    // Opens a stream and closes it again, true when it opened; runs on the check's threads.
    using Opener = std::function<bool()>;

    SoundOutputCheck(Opener open, std::chrono::milliseconds bound, QObject* parent = nullptr);
    ~SoundOutputCheck() override;

    void ask(std::function<void(Answer)> answer);

    // Openings that have not returned: the one under way and those given up on.
    int openingsOut() const { return m_out; }
    static constexpr int kMostOpenings = 3;

private:
    void answerAll(Answer answer);

    Opener m_open;
    QTimer m_overrun;
    std::vector<std::function<void(Answer)>> m_waiting;
    QThreadPool* m_openers;   // never destroyed: its destructor would wait for a stuck opening
    std::shared_ptr<Mailbox> m_mailbox;
    int m_out = 0;
    int m_generation = 0;
    bool m_underWay = false;  // the latest opening is within its bound
};

} // namespace qm
