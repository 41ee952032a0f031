#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace qm {

// The rows of the file list on screen, widened ahead of the scroll so that per-row work (media
// probes, thumbnails) reaches the rows about to appear first.
class ListViewport : public QObject {
    Q_OBJECT
public:
    struct Band {
        int visibleFirst = 0;
        int visibleLast = -1;
        int first = 0;
        int last = -1;
        int direction = 0;   // -1 toward the top, 1 toward the bottom, 0 none yet
        bool operator==(const Band&) const = default;
        bool isEmpty() const { return *this == Band{}; }
    };
    using Clock = std::chrono::steady_clock;
    using Listener = std::function<void(const Band&)>;

    static ListViewport& shared();
    static void resetShared();

    const Band& band() const { return m_band; }
    // Listeners run in the order added, after every change of the band.
    void addListener(Listener listener) { m_listeners.push_back(std::move(listener)); }

    Q_INVOKABLE void update(int visibleFirst, int visibleLast, int total) { update(visibleFirst, visibleLast, total, Clock::now()); }
    void update(int visibleFirst, int visibleLast, int total, Clock::time_point now);
    Q_INVOKABLE void reset();

    // The file rows a table shows when it holds `tableRows` rows for `total` files and rows
    // [location, location + length) intersect its visible rectangle; nothing when none are files.
    struct Rows { int first; int last; };
    static std::optional<Rows> fileRows(int location, int length, int tableRows, int total);
    // Measures a list view: `location`/`length` of the visible table rows; does what the probe does.
    Q_INVOKABLE void measure(int location, int length, int tableRows, int total);

private:
    void setBand(const Band& band);

    Band m_band;
    std::vector<Listener> m_listeners;
    int m_lastVisibleFirst = 0;
    std::optional<Clock::time_point> m_lastSample;   // none: the distant past
};

} // namespace qm
