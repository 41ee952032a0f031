/*
 * Holds the state of a panel of stacked sections (whether it is open, which sections show, whether
 * it is split, and each section's height weight) and divides the panel's height among them. State
 * is loaded from Defaults at construction, and setters signal only when a value really differs.
 * Visible sections and the split flag are saved at once, while weights wait for a single-shot
 * timer; either route ends in persist(), which writes all three values together. The open flag is
 * not among them: choose() puts it in AppSettings. Weights are relative, so heights() turns them
 * into heights for a given space and resize() turns a dragged distance back into weights.
 */
#include "Core/Stores/ControlPanelStore.h"

#include "Core/Settings/AppSettings.h"
#include "Platform/Defaults.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Empty until shared() fills it, which is how existing() can answer null without creating the
// store.
std::unique_ptr<ControlPanelStore>& panelSlot()
{
    static std::unique_ptr<ControlPanelStore> slot;
    return slot;
}

} // namespace

ControlPanelStore::ControlPanelStore(Defaults& store, bool openAtStart, Options options, QObject* parent)
    : QObject(parent), m_store(store), m_isOpen(openAtStart)
{
    m_persistTimer = new QTimer(this);
    m_persistTimer->setSingleShot(true);
    m_persistTimer->setInterval(options.weightSaveDelayMs);
    connect(m_persistTimer, &QTimer::timeout, this, &ControlPanelStore::persist);
    // Must come after the timer is set up: load() calls setWeight() for sections without a stored
    // weight, and that starts the timer.
    load();
}

ControlPanelStore::~ControlPanelStore() = default;

ControlPanelStore& ControlPanelStore::shared()
{
    auto& slot = panelSlot();
    // The open-by-default setting is read only when the instance is created; later calls return
    // the store with whatever state it has by then.
    if (!slot)
        slot = std::make_unique<ControlPanelStore>(Defaults::shared(),
                                                   AppSettings::shared().showInspectorByDefault(), Options{});
    return *slot;
}

ControlPanelStore* ControlPanelStore::existing()
{
    return panelSlot().get();
}

void ControlPanelStore::resetShared()
{
    // The shared store is never dropped: the shared shelf store and the views hold it for the life of
    // the program (a shelf still holding a dropped store revealed its section on freed memory).
    auto& slot = panelSlot();
    if (!slot)
        return;
    // A weight change still waiting on the timer has to reach Defaults first, or the reload would
    // replace it with the older stored value. While saving is suspended flush() writes nothing, so
    // the reload drops such changes.
    slot->flush();
    slot->reload(AppSettings::shared().showInspectorByDefault());
}

void ControlPanelStore::reload(bool openAtStart)
{
    m_isOpen = openAtStart;
    // load() replaces the weights only when valid ones are stored, so without this the old weights
    // would survive the reload.
    m_weights.clear();
    load();
    // Sent whether or not anything changed, and only after all state is loaded, so a listener
    // never reads a mix of old and new.
    Q_EMIT isOpenChanged();
    Q_EMIT visibleChanged();
    Q_EMIT isSplitChanged();
    Q_EMIT weightsChanged();
}

const QList<ControlPanelStore::Section>& ControlPanelStore::allSections()
{
    // This order is the one canonical() imposes and the one section() searches.
    static const QList<Section> all{Section::details, Section::shelf, Section::operations};
    return all;
}

QString ControlPanelStore::rawValue(Section section)
{
    // These strings are both the saved form and the names the *Named methods accept. Renaming one
    // makes load() reject a saved visible list that contains the old name.
    switch (section) {
    case Section::details: return QStringLiteral("details");
    case Section::shelf: return QStringLiteral("shelf");
    case Section::operations: return QStringLiteral("operations");
    }
    return {};
}

std::optional<ControlPanelStore::Section> ControlPanelStore::section(const QString& raw)
{
    for (Section s : allSections()) {
        if (rawValue(s) == raw)
            return s;
    }
    return std::nullopt;
}

QString ControlPanelStore::title(Section section)
{
    switch (section) {
    case Section::details: return QCoreApplication::translate("ControlPanelStore", "Details");
    case Section::shelf: return QCoreApplication::translate("ControlPanelStore", "Shelf");
    case Section::operations: return QCoreApplication::translate("ControlPanelStore", "Operations");
    }
    return {};
}

double ControlPanelStore::minimumHeight(Section section)
{
    return section == Section::shelf ? 200.0 : 150.0;
}

ControlPanelStore::Weights ControlPanelStore::equalWeights()
{
    Weights w;
    for (Section s : allSections())
        w.insert(s, 1.0);
    return w;
}

// Walking allSections() instead of the input sorts and removes duplicates in one go: {operations,
// details, details} becomes {details, operations}.
QList<ControlPanelStore::Section> ControlPanelStore::canonical(const QList<Section>& sections)
{
    QList<Section> result;
    for (Section s : allSections()) {
        if (sections.contains(s))
            result.append(s);
    }
    return result;
}

// ---- loading and saving ----

void ControlPanelStore::load()
{
    const QList<Section> fallback{Section::details, Section::shelf};
    m_visible = fallback;
    if (const auto data = m_store.dataValue(visibleKey)) {
        const QJsonDocument document = QJsonDocument::fromJson(*data);
        QList<Section> decoded;
        bool ok = document.isArray();
        for (const QJsonValue& value : document.array()) {
            const auto s = value.isString() ? section(value.toString()) : std::nullopt;
            // One unknown or non-string entry discards the whole stored list and keeps the
            // fallback, as does an empty list.
            if (!s) {
                ok = false;
                break;
            }
            decoded.append(*s);
        }
        if (ok && !decoded.isEmpty())
            m_visible = canonical(decoded);
    }
    m_isSplit = m_store.boolValue(splitKey).value_or(true);
    if (const auto data = m_store.dataValue(weightsKey)) {
        const QJsonDocument document = QJsonDocument::fromJson(*data);
        if (document.isObject()) {
            const QJsonObject object = document.object();
            Weights decoded;
            bool ok = true;
            for (auto it = object.begin(); it != object.end(); ++it) {
                // A value that is not a number rejects all stored weights, whereas an unknown
                // section name is merely skipped.
                if (!it.value().isDouble()) {
                    ok = false;
                    break;
                }
                if (const auto s = section(it.key()))
                    decoded.insert(*s, it.value().toDouble());
            }
            if (ok)
                m_weights = decoded;
        }
    }
    // Gives every section an entry, so a first run with nothing stored ends with equal weights and
    // a save scheduled.
    for (Section s : allSections()) {
        if (!m_weights.contains(s))
            setWeight(s, 1.0);
    }
}

void ControlPanelStore::persist()
{
    // This write includes the current weights, so a pending timer has nothing left to do.
    m_persistTimer->stop();
    if (m_suspended)
        return;
    QJsonArray visible;
    for (Section s : m_visible)
        visible.append(rawValue(s));
    QJsonObject weights;
    for (auto it = m_weights.cbegin(); it != m_weights.cend(); ++it)
        weights.insert(rawValue(it.key()), it.value());
    m_store.setValue(visibleKey, QJsonDocument(visible).toJson(QJsonDocument::Compact));
    m_store.setValue(splitKey, m_isSplit);
    m_store.setValue(weightsKey, QJsonDocument(weights).toJson(QJsonDocument::Compact));
}

void ControlPanelStore::schedulePersist()
{
    // Starting a running timer restarts it, so a stream of weight changes during a drag ends in
    // one write after the last of them.
    if (!m_suspended)
        m_persistTimer->start();
}

void ControlPanelStore::setPersistenceSuspended(bool suspended)
{
    // Lifting the suspension saves nothing by itself; changes made meanwhile are written with the
    // next change that saves, because persist() writes the full state.
    m_suspended = suspended;
    if (suspended)
        m_persistTimer->stop();
}

bool ControlPanelStore::hasPendingSave() const
{
    return m_persistTimer->isActive();
}

void ControlPanelStore::flush()
{
    if (m_persistTimer->isActive() && !m_suspended)
        persist();
}

// ---- state ----

void ControlPanelStore::setOpen(bool open)
{
    if (m_isOpen == open)
        return;
    m_isOpen = open;
    Q_EMIT isOpenChanged();
}

// Unlike plain setOpen(), this also remembers the choice as the default. reveal() and tap() use
// setOpen(), so opening the panel through them leaves the setting alone.
void ControlPanelStore::choose(bool open)
{
    setOpen(open);
    AppSettings::shared().setShowInspectorByDefault(open);
}

void ControlPanelStore::toggleOpen() { choose(!m_isOpen); }

void ControlPanelStore::assignVisible(QList<Section> visible)
{
    // Compared before the move below. The save runs even when the list is unchanged, and it comes
    // before the signal, so listeners find the new list already stored.
    const bool changed = visible != m_visible;
    m_visible = std::move(visible);
    persist();
    if (changed)
        Q_EMIT visibleChanged();
}

void ControlPanelStore::setVisible(const QList<Section>& visible)
{
    assignVisible(visible);
}

QStringList ControlPanelStore::visibleNames() const
{
    QStringList names;
    for (Section s : m_visible)
        names.append(rawValue(s));
    return names;
}

void ControlPanelStore::setSplit(bool split)
{
    const bool changed = split != m_isSplit;
    m_isSplit = split;
    persist();
    if (changed)
        Q_EMIT isSplitChanged();
    // Without a split only one section can show, so the first is kept. This comes after
    // isSplitChanged, and runs even if the split was already off.
    if (!split && m_visible.size() > 1)
        assignVisible({m_visible.first()});
}

double ControlPanelStore::weight(Section section) const
{
    return m_weights.value(section, 1.0);
}

void ControlPanelStore::setWeight(Section section, double weight)
{
    const auto it = m_weights.constFind(section);
    // Worked out before the insert, which may invalidate the iterator.
    const bool changed = it == m_weights.cend() || *it != weight;
    m_weights.insert(section, weight);
    schedulePersist();
    if (changed)
        Q_EMIT weightsChanged();
}

// ---- operations ----

bool ControlPanelStore::isShowing(Section section) const
{
    return m_isOpen && m_visible.contains(section);
}

void ControlPanelStore::reveal(Section section)
{
    setOpen(true);
    if (!m_visible.contains(section))
        assignVisible(canonical(m_visible + QList<Section>{section}));
}

void ControlPanelStore::hide(Section section)
{
    if (!m_visible.contains(section))
        return;
    // Hiding the last section falls back to details, so the list never becomes empty here; hiding
    // details when it stands alone leaves it in place.
    if (m_visible.size() == 1) {
        assignVisible({Section::details});
        return;
    }
    QList<Section> rest = m_visible;
    rest.removeAll(section);
    assignVisible(rest);
}

// A plain tap shows just this section. An additive tap toggles it among the others, but does
// nothing when it is the only one showing.
void ControlPanelStore::tap(Section section, bool additive)
{
    setOpen(true);
    if (!additive) {
        assignVisible({section});
        return;
    }
    if (!m_visible.contains(section)) {
        assignVisible(canonical(m_visible + QList<Section>{section}));
    } else if (m_visible.size() > 1) {
        QList<Section> rest = m_visible;
        rest.removeAll(section);
        assignVisible(rest);
    }
}

// Shares the space by weight, but raises sections that would fall under their minimum. With 600
// available and weights details 1, shelf 1, operations 4, details would get 100 and is pinned at
// 150; of the remaining 450 shelf would get 90 and is pinned at 200; operations takes the last
// 250.
ControlPanelStore::Weights ControlPanelStore::heights(const QList<Section>& sections, double available) const
{
    Weights result;
    if (sections.isEmpty())
        return result;
    // Written as a negation so that NaN is caught along with zero and negative space.
    if (!(available > 0)) {
        for (Section s : sections)
            result.insert(s, 0.0);
        return result;
    }
    double minimumTotal = 0;
    double weightTotal = 0;
    for (Section s : sections) {
        minimumTotal += minimumHeight(s);
        weightTotal += weight(s);
    }
    // The minimums cannot all be met, so they are ignored: three equal weights in 300 get 100
    // each.
    if (available < minimumTotal) {
        for (Section s : sections)
            result.insert(s, weightTotal > 0 ? available * weight(s) / weightTotal : 0.0);
        return result;
    }
    double remaining = available;
    QList<Section> pinned;
    for (;;) {
        QList<Section> rest;
        double sum = 0;
        for (Section s : sections) {
            if (!pinned.contains(s)) {
                rest.append(s);
                sum += weight(s);
            }
        }
        if (rest.isEmpty())
            return result;
        if (sum <= 0) {
            for (Section s : rest)
                result.insert(s, remaining / rest.size());
            return result;
        }
        // Only one section is pinned per pass, because pinning takes more than its share and
        // shrinks what the others get; the shares must be computed again before judging the next.
        std::optional<Section> short_;
        for (Section s : rest) {
            if (remaining * weight(s) / sum < minimumHeight(s)) {
                short_ = s;
                break;
            }
        }
        if (!short_) {
            for (Section s : rest)
                result.insert(s, remaining * weight(s) / sum);
            return result;
        }
        result.insert(*short_, minimumHeight(*short_));
        pinned.append(*short_);
        remaining -= minimumHeight(*short_);
        if (pinned.size() >= sections.size())
            return result;
    }
}

// Moves the divider between two sections by up to `delta` and returns the distance really applied.
// With 600 available, details above shelf and both weights 1, each is 300 high; a delta of 130 is
// cut to 100 because shelf stops at 200, and the weights become about 1.33 and 0.67.
double ControlPanelStore::resize(Section above, Section below, double delta, double available)
{
    if (m_visible.isEmpty())
        return 0;
    double sum = 0;
    for (Section s : m_visible)
        sum += weight(s);
    if (available <= 0 || sum <= 0)
        return 0;
    // Limits the minimums to 80% of an even share, so a small panel can still be adjusted: two
    // sections in 300 get a cap of 120 instead of 150 or 200.
    const double cap = available / std::max<double>(m_visible.size(), 1) * 0.8;
    const double minimumAbove = std::min(minimumHeight(above), cap);
    const double minimumBelow = std::min(minimumHeight(below), cap);
    const double scale = available / sum;
    const double hA = scale * weight(above);
    const double hB = scale * weight(below);
    // A section already below its minimum yields a limit of 0: it cannot shrink further, but is
    // not forced to grow. Hence lowest <= 0 <= highest, and the clamp is always well formed.
    const double lowest = std::min(hA, minimumAbove) - hA;
    const double highest = hB - std::min(hB, minimumBelow);
    const double applied = std::min(highest, std::max(delta, lowest));
    if (applied == 0)
        return 0;
    // What one weight gains the other loses, so the sum stays the same and other visible sections
    // keep their shares.
    setWeight(above, (hA + applied) / scale);
    setWeight(below, (hB - applied) / scale);
    return applied;
}

// Shifts weight from `second` to `first` without taking `second` below 0.55: from 1.0, a step of
// 0.6 is cut to 0.45. A step of zero or less does nothing.
void ControlPanelStore::nudge(Section first, Section second, double step)
{
    double wB = 1.0;
    if (const auto it = m_weights.constFind(second); it != m_weights.cend()) {
        wB = *it;
        if (wB - 0.55 < 0)
            return;
        step = std::min(step, wB - 0.55);
    } else {
        step = std::min(step, 1.0 - 0.55);
    }
    if (step <= 0)
        return;
    setWeight(first, weight(first) + step);
    setWeight(second, wB - step);
}

void ControlPanelStore::resetLayout()
{
    setSplit(true);
    assignVisible({Section::details, Section::shelf});
    for (Section s : allSections())
        setWeight(s, 1.0);
}

ControlPanelStore::Layout ControlPanelStore::layout() const
{
    return Layout{m_isOpen, m_visible, m_isSplit, m_weights};
}

void ControlPanelStore::setLayout(const Layout& layout)
{
    setOpen(layout.isOpen);
    const QList<Section> visible = canonical(layout.visible);
    // An empty list is replaced by details, so applying a layout always leaves a section to show.
    assignVisible(visible.isEmpty() ? QList<Section>{Section::details} : visible);
    const bool splitChanged = layout.isSplit != m_isSplit;
    // Set directly because setSplit(false) would cut the list just assigned down to its first
    // section.
    m_isSplit = layout.isSplit;
    persist();
    if (splitChanged)
        Q_EMIT isSplitChanged();
    // An empty map means the current weights stay. Otherwise the whole map is replaced, and a
    // section missing from it counts as 1.0 in weight().
    if (!layout.weights.isEmpty()) {
        const bool changed = layout.weights != m_weights;
        m_weights = layout.weights;
        schedulePersist();
        if (changed)
            Q_EMIT weightsChanged();
    }
}

// ---- QML conveniences ----

bool ControlPanelStore::isShowingNamed(const QString& name) const
{
    const auto s = section(name);
    return s && isShowing(*s);
}

void ControlPanelStore::revealNamed(const QString& name)
{
    if (const auto s = section(name))
        reveal(*s);
}

void ControlPanelStore::hideNamed(const QString& name)
{
    if (const auto s = section(name))
        hide(*s);
}

void ControlPanelStore::tapNamed(const QString& name, bool additive)
{
    if (const auto s = section(name))
        tap(*s, additive);
}

double ControlPanelStore::resizeNamed(const QString& above, const QString& below, double delta, double available)
{
    const auto a = section(above);
    const auto b = section(below);
    // An unknown name gives 0, the same answer as a drag that could not move.
    return a && b ? resize(*a, *b, delta, available) : 0.0;
}

QVariantMap ControlPanelStore::heightsNamed(const QStringList& names, double available) const
{
    QList<Section> sections;
    for (const QString& name : names) {
        // Unknown names are skipped before the space is shared, so they take no height from the
        // others and have no entry in the result.
        if (const auto s = section(name))
            sections.append(*s);
    }
    QVariantMap result;
    const Weights h = heights(sections, available);
    for (auto it = h.cbegin(); it != h.cend(); ++it)
        result.insert(rawValue(it.key()), it.value());
    return result;
}

} // namespace qm

#include "moc_ControlPanelStore.cpp"
