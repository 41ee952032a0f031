/*
 * Turns the visible rows of a list into a wider band of rows and tells listeners when that band
 * changes. measure() converts table rows to file rows and feeds update(), which estimates the
 * scroll speed from the previous sample and widens the band mostly in the scroll direction. Both
 * update() and reset() end in setBand(), the one place that stores the band and notifies.
 */
#include "Views/Shell/ListViewport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace qm {

namespace {
std::unique_ptr<ListViewport>& instance()
{
    static std::unique_ptr<ListViewport> shared;
    return shared;
}
constexpr int kMarginAhead = 12;
constexpr int kMarginBehind = 6;
constexpr double kLeadSeconds = 0.25;
constexpr int kLeadCap = 60;
constexpr double kSampleWindow = 0.5;
} // namespace

ListViewport& ListViewport::shared()
{
    auto& shared = instance();
    if (!shared)
        shared = std::make_unique<ListViewport>();
    return *shared;
}

// Destroys the instance with its listeners and scroll history. The next shared() builds a fresh
// one, so references taken earlier must not be used again.
void ListViewport::resetShared() { instance().reset(); }

void ListViewport::setBand(const Band& band)
{
    if (band == m_band)
        return;
    // Stored before the listeners run, so one that calls band() sees the new value.
    m_band = band;
    // A listener may add another listener; iterate over the list as it was.
    const auto listeners = m_listeners;
    for (const auto& listener : listeners)
        listener(m_band);
}

void ListViewport::update(int visibleFirst, int visibleLast, int total, Clock::time_point now)
{
    if (total < 1 || visibleLast < visibleFirst) {
        setBand(Band{});
        return;
    }
    const double elapsed = m_lastSample ? std::chrono::duration<double>(now - *m_lastSample).count() : -1.0;
    const int delta = visibleFirst - m_lastVisibleFirst;
    m_lastVisibleFirst = visibleFirst;
    m_lastSample = now;

    // Speed counts only between samples less than half a second apart; the first sample and a
    // scroll after a pause get no lead. Moving from row 100 to 110 in 0.1 s is 100 rows per
    // second, a lead of 25: 37 rows ahead and 6 behind.
    const double speed = (elapsed > 0 && elapsed < kSampleWindow) ? std::abs(delta) / elapsed : 0.0;
    // An unchanged first row keeps the earlier direction, so the wide side does not flip when
    // scrolling stops.
    const int direction = delta > 0 ? 1 : delta < 0 ? -1 : m_band.direction;
    const int lead = static_cast<int>(std::min(speed * kLeadSeconds, double(kLeadCap)));
    const int before = direction == -1 ? lead + kMarginAhead : kMarginBehind;
    const int after = direction == -1 ? kMarginBehind : lead + kMarginAhead;

    Band band;
    band.visibleFirst = std::max(visibleFirst, 0);
    band.visibleLast = std::min(visibleLast, total - 1);
    band.first = std::max(band.visibleFirst - before, 0);
    band.last = std::min(band.visibleLast + after, total - 1);
    band.direction = direction;
    setBand(band);
}

void ListViewport::reset()
{
    m_lastVisibleFirst = 0;
    m_lastSample.reset();
    setBand(Band{});
}

std::optional<ListViewport::Rows> ListViewport::fileRows(int location, int length, int tableRows, int total)
{
    if (length <= 0 || total < 1)
        return std::nullopt;
    // With 102 table rows for 100 files the offset is 2, so table rows 0 to 9 become file rows 0
    // to 7.
    const int offset = std::max(tableRows - total, 0);   // header rows before the file rows
    const int first = location - offset;
    const int last = std::max(location + length - offset - 1, 0);
    if (last < first)
        return std::nullopt;
    return Rows{std::max(first, 0), last};
}

void ListViewport::measure(int location, int length, int tableRows, int total)
{
    if (total < 1) {
        reset();
        return;
    }
    if (const auto rows = fileRows(location, length, tableRows, total))
        update(rows->first, rows->last, total);
}

} // namespace qm

#include "moc_ListViewport.cpp"
