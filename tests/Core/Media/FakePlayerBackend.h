#pragma once

// A player for engine tests: records what the engine asks, and the test plays the player's part by
// calling the events (times, durations, the end, failures, seek completions).

#include "Core/Media/PlayerBackend.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

namespace mediatest {

// Records what the engine asks; the test plays the player's part by calling the events.
class FakePlayerBackend : public qm::PlayerBackend {
public:
    QStringList loads;
    int item = 0;
    bool playing = false;
    int unloads = 0;
    QList<double> seeks;
    std::vector<std::function<void()>> seekDone;
    QList<float> volumes;
    QObject* video = nullptr;   // what the overlay's picture is handed to, when a test gives one

    void load(int n, const QString& path) override { item = n; loads.append(path); playing = false; }
    void unload() override { item = 0; ++unloads; }
    QObject* videoSource() override { return video; }
    void play() override { playing = true; }
    void pause() override { playing = false; }
    void seek(double seconds, std::function<void()> done) override { seeks.append(seconds); seekDone.push_back(std::move(done)); }
    void setVolume(float v) override { volumes.append(v); }
    void setMuted(bool) override {}

    void time(double s) { m_events.time(item, s); }
    void timeOf(int n, double s) { m_events.time(n, s); }
    void duration(double s) { m_events.duration(item, s); }
    void end() { m_events.ended(item); }
    void fail(int n) { m_events.failed(n, QString()); }
    void finishSeeks()
    {
        auto done = std::move(seekDone);
        seekDone.clear();
        for (auto& d : done) d();
    }
};

} // namespace mediatest
