/*
 * Builds the palette's list from the sources and keeps the highlight on it through typing, keys,
 * pointer and closing. A changed query or new hits lead to a rebuild, which takes a fresh ranking,
 * regroups it and replaces rows, sections and the id lookup together, so an index means the same
 * row in all three. Keys and the pointer share one highlight, and the time of the last key step
 * decides whether the pointer may take it. Running a row ends in closing, which empties the query
 * through the same path as typing.
 */
#include "Core/Palette/PaletteModel.h"

#include "Core/Palette/PaletteText.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace qm {

double PaletteModel::unfoldAt(double seconds)
{
    if (seconds <= 0)
        return 0;
    // The spring only approaches 1, so the curve is cut to exactly 1 once the settle time has
    // passed.
    if (seconds >= springSettle.count() / 1000.0)
        return 1;
    // x'' + 2ζω x' + ω² x = ω² (the end), from rest at 0, ω = 2π / response.
    const double omega = 2 * M_PI / springResponse;
    const double decay = springDamping * omega;
    // Real and non-zero only while the damping fraction is below 1; the last line divides by it.
    // With 0.42 and 0.74, omega is about 14.96, decay 11.07 and this 10.06.
    const double damped = omega * std::sqrt(1 - springDamping * springDamping);
    return 1 - std::exp(-decay * seconds) * (std::cos(damped * seconds) + decay / damped * std::sin(damped * seconds));
}

namespace {

QString paletteModelText(const char* text)
{
    return QCoreApplication::translate("Palette", text);
}

QList<PaletteItem> paletteModelFirst(const PaletteModel::Source& source, qsizetype count)
{
    QList<PaletteItem> items = source ? source() : QList<PaletteItem>();
    if (items.size() > count)
        items.resize(count);
    return items;
}

} // namespace

QString PaletteItem::groupTitle(Group group)
{
    switch (group) {
    case Group::action: return paletteModelText("Actions");
    case Group::dashboard: return paletteModelText("Dashboard");
    case Group::place: return paletteModelText("Library");
    case Group::collection: return paletteModelText("Collections");
    case Group::file: return paletteModelText("Files");
    }
    return {};
}

std::optional<PaletteItem::Group> PaletteItem::groupFromRaw(int raw)
{
    // The cast below checks nothing, so these bounds must follow the enum's first and last values.
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return Group(raw);
}

PaletteModel::PaletteModel(Sources sources, Environment environment)
    : m_sources(std::move(sources)), m_env(std::move(environment))
{
}

int PaletteModel::open()
{
    // Raised on each opening, so that a removal still waiting from an earlier closing finds
    // another number and does nothing.
    ++m_generation;
    m_query.clear();
    m_highlighted = 0;
    m_matches.clear();
    m_sections.clear();
    m_positions.clear();
    // The minimum stands for no key step yet, so the pointer may take the highlight at once.
    m_lastKeyNav = Clock::time_point::min();
    rebuild(true);
    m_shown = true;
    return m_generation;
}

void PaletteModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    // Told before the rebuild, so hits that the hook changes during the call are already in the
    // new list.
    if (m_env.search)
        m_env.search(query);
    m_highlighted = 0;
    // Typing counts as a key step: rows shift under a resting pointer, which would otherwise take
    // the highlight from the first row.
    m_lastKeyNav = now();
    rebuild(false);
}

QList<PaletteItem> PaletteModel::rankedItems() const
{
    const QString folded = PaletteText::foldedQuery(m_query);
    if (folded.isEmpty()) {
        QList<PaletteItem> out = paletteModelFirst(m_sources.actions, 8);
        out += paletteModelFirst(m_sources.places, 6);
        out += paletteModelFirst(m_sources.projects, 3);
        out += paletteModelFirst(m_sources.collections, 4);
        out += paletteModelFirst(m_sources.dashboardCards, 4);
        return out;
    }
    struct Ranked {
        int rank;
        int group;
        PaletteItem item;
    };
    std::vector<Ranked> ranked;
    for (const Source* source : {&m_sources.actions, &m_sources.dashboardCards, &m_sources.places,
                                 &m_sources.projects, &m_sources.collections, &m_sources.files}) {
        if (!*source)
            continue;
        for (PaletteItem& item : (*source)()) {
            const QString title = PaletteText::fold(item.title);
            // For the query "mo", "Move" gets 0, "Remove" gets 1, and a title without it stays at
            // -1 until the subtitle or keywords are tried.
            int rank = title.startsWith(folded) ? 0 : title.contains(folded) ? 1 : -1;
            if (rank < 0 && item.subtitle && PaletteText::fold(*item.subtitle).contains(folded))
                rank = 2;
            if (rank < 0 && !item.keywords.isEmpty() && PaletteText::fold(item.keywords).contains(folded))
                rank = 2;
            if (rank >= 0)
                ranked.push_back({rank, int(item.group), std::move(item)});
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.group < b.group;
    });
    QList<PaletteItem> out;
    // The cap comes after the sort and before the grouping, so what falls off is the weakest
    // matches of the whole list, not of each group.
    for (std::size_t i = 0; i < ranked.size() && i < std::size_t(listCap); ++i)
        out.append(std::move(ranked[i].item));
    return out;
}

void PaletteModel::rebuild(bool keepHighlight)
{
    const QList<PaletteItem> list = rankedItems();
    QList<Section> sections;
    // Grouping outweighs rank here: a file whose title starts with the query still stands below an
    // action found only by its keywords.
    for (int raw = 0; raw <= 4; ++raw) {
        Section section{PaletteItem::Group(raw), {}};
        for (const PaletteItem& item : list)
            if (item.group == section.group)
                section.items.append(item);
        if (!section.items.isEmpty())
            sections.append(std::move(section));
    }
    QList<PaletteItem> matches;
    QHash<QString, int> positions;
    for (const Section& section : std::as_const(sections))
        for (const PaletteItem& item : section.items) {
            // With a repeated id the first row keeps the lookup, though both rows are listed.
            if (!positions.contains(item.id))
                positions.insert(item.id, int(matches.size()));
            matches.append(item);
        }
    // Taken before the rows are replaced, since the old index says nothing about the new list.
    std::optional<QString> remembered;
    if (m_highlighted >= 0 && m_highlighted < m_matches.size())
        remembered = m_matches[m_highlighted].id;
    m_matches = std::move(matches);
    m_positions = std::move(positions);
    m_sections = std::move(sections);
    if (keepHighlight && remembered && m_positions.contains(*remembered)) {
        m_highlighted = m_positions.value(*remembered);
        return;
    }
    // If the remembered item has gone, the highlight keeps its index while that is still in range,
    // else returns to the first row.
    if (!keepHighlight || m_highlighted < 0 || m_highlighted >= m_matches.size())
        m_highlighted = 0;
}

void PaletteModel::move(int step)
{
    const int count = int(m_matches.size());
    if (count == 0)
        return;
    m_lastKeyNav = now();
    // The remainder of a negative number is negative in C++, hence the added count: from row 0 of
    // 5, step -1 gives -1, then 4.
    m_highlighted = ((m_highlighted + step) % count + count) % count;
}

void PaletteModel::jump(int index)
{
    const int count = int(m_matches.size());
    if (count == 0)
        return;
    m_lastKeyNav = now();
    m_highlighted = std::clamp(index, 0, count - 1);
}

bool PaletteModel::activate()
{
    if (m_highlighted < 0 || m_highlighted >= m_matches.size() || !m_matches[m_highlighted].enabled)
        return false;
    // A copy, because running it may rebuild the list and destroy the stored function during its
    // own call.
    const std::function<void()> run = m_matches[m_highlighted].run;
    if (run)
        run();
    close();
    return true;
}

bool PaletteModel::click(int index)
{
    if (index < 0 || index >= m_matches.size() || !m_matches[index].enabled)
        return false;
    const std::function<void()> run = m_matches[index].run;
    if (run)
        run();
    close();
    return true;
}

void PaletteModel::hover(const QString& id)
{
    // The minimum is tested first, as subtracting it from the current time would overflow.
    if (m_lastKeyNav != Clock::time_point::min() && now() - m_lastKeyNav <= hoverGuard)
        return;
    m_highlighted = std::max(0, positionOf(id));
}

bool PaletteModel::scrollFollows() const
{
    return m_lastKeyNav != Clock::time_point::min() && now() - m_lastKeyNav < hoverGuard;
}

void PaletteModel::close()
{
    setQuery(QString());
    m_highlighted = 0;
    // Reads the shown flag before it is cleared below, so closing a palette that is not shown
    // skips the delay.
    const bool animated = m_env.animated && m_env.animated() && m_shown;
    m_shown = false;
    if (animated && m_env.later) {
        const int generation = m_generation;
        m_env.later(removalDelay, [this, generation] {
            // Closed at generation 3 and reopened as 4 within the delay, the palette stays. The
            // step holds a plain pointer to the model, which must still exist when it runs.
            if (generation == m_generation && !m_shown && m_env.dismiss)
                m_env.dismiss();
        });
        return;
    }
    if (m_env.dismiss)
        m_env.dismiss();
}

} // namespace qm
