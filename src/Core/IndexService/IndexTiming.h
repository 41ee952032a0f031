#pragma once

// Every interval the storage index keeps, and its measure of how long ago something happened (the
// steady clock, which paces the index's timers). Plain values, copied into the index at creation;
// tests shorten them.

#include <chrono>
#include <optional>

namespace qm {

struct IndexTiming {
    using Clock = std::chrono::steady_clock;
    using Millis = std::chrono::milliseconds;

    Millis launchDelay{3000};
    Millis timer{10000};
    Millis saveDebounce{5000};
    Millis saveImmediately{60000};   // since the last save
    Millis journalQuiet{300000};     // no change for this long: the journal is folded into the file
    Millis holdRelease{120000};      // since the last publication
    Millis eventLatency{3000};
    Millis settle{2500};
    Millis refreshSpacing{10000};
    Millis lostFirst{5000};
    Millis lostSpacing{600000};
    Millis lostRetry{30000};
    Millis lostExtra{1000};
    Millis collapsedQuiet{30000};
    Millis collapsedSpacing{300000};
    Millis collapsedShortest{1000};
    // No dashboard published for this long: the pages of the records' mapped file lists are let go.
    // Under the quiet a person notices (a few seconds without work): held for 5 s, a 1M-file index
    // kept 70 MiB of them resident for the program's first seconds of quiet.
    Millis listPagesQuiet{1000};

    // How long ago `then` was; never is forever ago.
    static Millis since(const std::optional<Clock::time_point>& then)
    {
        if (!then)
            return Millis::max();
        return std::chrono::duration_cast<Millis>(Clock::now() - *then);
    }
};

} // namespace qm
