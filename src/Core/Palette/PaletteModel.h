#pragma once

// The command palette's state for one showing and how it reacts: the list for a query (ranked, capped,
// grouped), the highlighted row moved by keys and the pointer, running an item, and opening and
// closing. Pure C++ over injected sources and an injected environment (clock, deferred steps, the
// window's flag), so tests drive it without a window; the view only draws it.
//
// Main thread only. Nothing here fails: a disabled item, an empty list or an out-of-range index is
// ignored and the palette stays as it was.
//
// Lists: an empty query gives the first 8 actions, 6 places, 3 projects, 4 collections and 4
// dashboard cards; a query ranks every item (0: the folded title starts with the folded query, 1: it
// contains it, 2: the subtitle or the keywords contain it, else dropped), sorts stably by rank then
// group, keeps 40, and lists them grouped in group order.
//
// Closing with motion removes the palette 0.24 s later; each opening takes a new generation, so a
// removal left over from an earlier closing never closes a palette opened since.

#include "Core/Palette/PaletteItem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>

namespace qm {

class PaletteModel {
public:
    using Clock = std::chrono::steady_clock;
    using Source = std::function<QList<PaletteItem>()>;

    struct Sources {
        Source actions, dashboardCards, places, projects, collections, files;
    };

    struct Environment {
        std::function<Clock::time_point()> now;                                          // empty: the steady clock
        std::function<void(std::chrono::milliseconds, std::function<void()>)> later;     // a deferred step on this thread
        std::function<bool()> animated;                                                  // animations on and reduce motion off
        std::function<void()> dismiss;                                                   // takes the palette off the window
        std::function<void(const QString& query)> search;                                // the file-name search, per query change
    };

    struct Section {
        PaletteItem::Group group;
        QList<PaletteItem> items;
    };

    static constexpr int listCap = 40;
    static constexpr std::chrono::milliseconds hoverGuard{250};
    static constexpr std::chrono::milliseconds removalDelay{240};
    // The opening spring of the shell: response 0.42 s, damping fraction 0.74 (an underdamped spring
    // from rest, overshooting by about 3 %), within 0.1 % of its end after `springSettle`.
    static constexpr double springResponse = 0.42;
    static constexpr double springDamping = 0.74;
    static constexpr std::chrono::milliseconds springSettle{660};
    // How far the shell has unfolded `seconds` into the opening: 0 at the start, 1 at rest.
    static double unfoldAt(double seconds);

    PaletteModel(Sources sources, Environment environment);

    // A new showing: empty query, first row, the list built; returns its generation.
    int open();
    void setQuery(const QString& query);
    // The file search published new hits: the list is built again, keeping the highlighted item.
    void hitsChanged() { rebuild(true); }

    QList<PaletteItem> rankedItems() const;
    void rebuild(bool keepHighlight);
    void move(int step);
    // A key that lands on a row (Home, End, a page): clamped to the list, counted as a keyboard step.
    void jump(int index);
    // Runs the highlighted item and closes; false (and nothing happens) when it cannot run.
    bool activate();
    // A click on row `index`: runs it and closes without moving the highlight; false for a disabled row.
    bool click(int index);
    // The pointer entered the row of `id`: it takes the highlight unless a key moved it within 0.25 s.
    void hover(const QString& id);
    // Whether a highlight change now should scroll its row into view (keys, not the pointer).
    bool scrollFollows() const;
    void close();

    const QString& query() const { return m_query; }
    const QList<PaletteItem>& matches() const { return m_matches; }
    const QList<Section>& sections() const { return m_sections; }
    int highlighted() const { return m_highlighted; }
    int positionOf(const QString& id) const { return m_positions.value(id, -1); }
    bool shown() const { return m_shown; }
    int generation() const { return m_generation; }

private:
    Clock::time_point now() const { return m_env.now ? m_env.now() : Clock::now(); }

    Sources m_sources;
    Environment m_env;
    QString m_query;
    int m_highlighted = 0;
    QList<PaletteItem> m_matches;
    QList<Section> m_sections;
    QHash<QString, int> m_positions;
    Clock::time_point m_lastKeyNav = Clock::time_point::min();
    bool m_shown = false;
    int m_generation = 0;
};

} // namespace qm
