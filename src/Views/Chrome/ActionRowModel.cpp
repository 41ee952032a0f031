/*
 * Presents the browser's filter, sort and visibility state to QML as lists, strings and flags, and
 * turns clicks back into calls on the browser's setters. A click does not update the rows itself:
 * the browser's signals are relayed as changed(), and QML then reads the getters again. Chips are
 * addressed by position, so kindChips and chooseKind must walk the same list in the same order, as
 * must quickChips and chooseQuickSort. The browser is held weakly, so each use tests it first and
 * falls back to an empty or inactive answer.
 */
#include "ActionRowModel.h"

#include "ChromeSources.h"
#include "Core/Browser/Browser.h"
#include "Core/FolderView/FolderViewServices.h"

#include <QCoreApplication>
#include <QRandomGenerator>

namespace qm {

namespace {
// Fixes the order of the sort menu and also what setSortField accepts: a field left out here can
// be neither listed nor chosen by its raw value.
constexpr SortField kSortOrder[] = {SortField::name, SortField::kind, SortField::size, SortField::dateAdded,
                                    SortField::modified, SortField::duration, SortField::bpm};
} // namespace

ActionRowModel::ActionRowModel(QObject* parent) : ActionRowModel(&ChromeSources::browser(), parent) {}

ActionRowModel::ActionRowModel(Browser* browser, QObject* parent) : QObject(parent), m_browser(browser)
{
    // bounded(count) yields 0 to count - 1, so the caller must make sure there is at least one
    // item.
    pickIndex = [](int count) { return int(QRandomGenerator::global()->bounded(count)); };
    const auto update = [this] { Q_EMIT changed(); };
    // The braced list compiles only while these signals share one signature; one with a different
    // parameter list needs its own connect.
    if (m_browser)
        for (auto signal : {&Browser::kindFilterChanged, &Browser::sortChanged, &Browser::ascendingChanged,
                            &Browser::showHiddenChanged, &Browser::hasAudioChanged})
            connect(m_browser, signal, this, update);
}

const QList<ActionRowModel::KindOption>& ActionRowModel::kindOptions()
{
    static const QList<KindOption> options = {
        {tr("All"), std::nullopt},           {tr("Audio"), FileKind::audio},
        {tr("Video"), FileKind::video},      {tr("Pictures"), FileKind::image},
        {tr("Documents"), FileKind::document}, {tr("Code"), FileKind::code},
        {tr("Archives"), FileKind::archive},
    };
    return options;
}

const QList<ActionRowModel::QuickSort>& ActionRowModel::quickSorts()
{
    static const QList<QuickSort> chips = {
        {tr("Recently modified"), SortField::modified, false},
        {tr("Largest first"), SortField::size, false},
        {tr("Highest BPM"), SortField::bpm, false},
        {tr("A–Z"), SortField::name, true},
    };
    return chips;
}

bool ActionRowModel::kindActive(const std::optional<FileKind>& option, const std::optional<FileKind>& filter)
{
    // An empty optional means "All" as an option and "no filter" as a filter. With the filter on
    // audio, "All" is inactive and "Audio" active; with no filter, only "All" is active.
    if (!filter)
        return !option;
    return option && *option == *filter;
}

std::optional<FileKind> ActionRowModel::kindAfterClick(const std::optional<FileKind>& option,
                                                       const std::optional<FileKind>& filter)
{
    // With the filter on video, clicking "Video" clears it, while clicking "Audio" falls through
    // and returns audio. Clicking "All" with no filter also falls through, but the option returned
    // is itself empty.
    if (filter && (!option || *option == *filter))
        return std::nullopt;
    return option;
}

bool ActionRowModel::quickActive(const QuickSort& chip, SortField sort, bool ascending)
{
    // Both parts must match: sorting by size in ascending order does not light "Largest first".
    return chip.field == sort && chip.ascending == ascending;
}

QVariantList ActionRowModel::kindChips() const
{
    QVariantList list;
    const auto filter = m_browser ? m_browser->kindFilter() : std::nullopt;
    for (const KindOption& o : kindOptions())
        list.append(QVariantMap{{"label", o.label}, {"active", kindActive(o.kind, filter)}});
    return list;
}

QVariantList ActionRowModel::quickChips() const
{
    QVariantList list;
    for (const QuickSort& q : quickSorts())
        list.append(QVariantMap{
            {"label", q.label},
            {"active", m_browser && quickActive(q, m_browser->sort(), m_browser->ascending())}});
    return list;
}

QVariantList ActionRowModel::sortFields() const
{
    QVariantList list;
    for (SortField f : kSortOrder)
        list.append(QVariantMap{{"raw", rawValue(f)}, {"label", label(f)}});
    return list;
}

QString ActionRowModel::sortField() const { return m_browser ? rawValue(m_browser->sort()) : QString(); }
QString ActionRowModel::sortLabel() const { return m_browser ? label(m_browser->sort()) : QString(); }
bool ActionRowModel::ascending() const { return m_browser && m_browser->ascending(); }

void ActionRowModel::setAscending(bool on)
{
    if (m_browser)
        m_browser->setAscending(on);
}

bool ActionRowModel::showHidden() const { return m_browser && m_browser->showHidden(); }

void ActionRowModel::setShowHidden(bool on)
{
    if (m_browser)
        m_browser->setShowHidden(on);
}

bool ActionRowModel::canPlay() const
{
    return m_browser && m_browser->hasAudio() && bool(FolderViewServices::shared().play);
}

void ActionRowModel::chooseKind(int index)
{
    // The index comes from QML, so it is checked against the list before use; a bad one changes
    // nothing.
    if (!m_browser || index < 0 || index >= kindOptions().size())
        return;
    m_browser->setKindFilter(kindAfterClick(kindOptions()[index].kind, m_browser->kindFilter()));
}

void ActionRowModel::chooseQuickSort(int index)
{
    if (!m_browser || index < 0 || index >= quickSorts().size())
        return;
    const QuickSort& q = quickSorts()[index];
    // The direction is set last, so the chip's own direction stands whatever setting the field
    // does to it.
    m_browser->setSort(q.field);
    m_browser->setAscending(q.ascending);
}

void ActionRowModel::setSortField(const QString& raw)
{
    if (!m_browser)
        return;
    // An unknown raw value matches no field and leaves the sort as it was.
    for (SortField f : kSortOrder)
        if (rawValue(f) == raw)
            m_browser->setSort(f);
}

void ActionRowModel::play()
{
    // The empty check must come before first(), which needs at least one item in the list.
    if (!m_browser || m_browser->audioQueue().isEmpty() || !FolderViewServices::shared().play)
        return;
    const QList<FileItem> queue = m_browser->audioQueue();
    FolderViewServices::shared().play(queue.first(), queue);
}

void ActionRowModel::toggleShuffle()
{
    // The flag flips and is announced before the checks, so the button changes even when nothing
    // can be played. Only switching on starts playback; switching off leaves the player alone.
    m_shuffle = !m_shuffle;
    Q_EMIT changed();
    if (!m_shuffle || !m_browser || m_browser->audioQueue().isEmpty() || !FolderViewServices::shared().play)
        return;
    const QList<FileItem> queue = m_browser->audioQueue();
    // pickIndex can be replaced from outside, so its answer is clamped: with three items, a pick
    // of 7 plays index 2. Only the starting item is random; the queue is handed over in its
    // existing order.
    FolderViewServices::shared().play(queue.at(std::clamp(pickIndex(int(queue.size())), 0, int(queue.size()) - 1)),
                                      queue);
}

} // namespace qm

#include "moc_ActionRowModel.cpp"
