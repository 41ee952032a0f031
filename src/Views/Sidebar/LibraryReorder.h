#pragma once

// Dragging a library place up or down the sidebar. One slot is a row plus the gap (42 points);
// the dragged row follows the pointer, clamped to the list, and the rows between its start and
// its target move one slot to make room. Release reports (from, to) through `reorderRequested`;
// a drag the platform cancels, or a drag of another row, leaves no state behind.
//
// The arithmetic is in static functions so it can be checked without a view. Main thread only.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qm {

class LibraryReorder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(bool active READ active NOTIFY stateChanged)
    Q_PROPERTY(QString draggedId READ draggedId NOTIFY stateChanged)
    Q_PROPERTY(int from READ from NOTIFY stateChanged)
    Q_PROPERTY(double translation READ translation NOTIFY stateChanged)
    Q_PROPERTY(int targetIndex READ targetIndex NOTIFY targetIndexChanged)

public:
    static constexpr double slot = 42.0;          // row height 40 + spacing 2
    static constexpr double minimumDistance = 5.0;

    struct State {
        QString id;
        int from = 0;
        double translation = 0;
    };

    explicit LibraryReorder(QObject* parent = nullptr) : QObject(parent) {}

    // from + round(translation / slot) (halves away from zero), clamped to [0, count - 1].
    static int targetIndex(const State& state, int count);
    // The vertical offset of row `index` (identified by `id`) while `state` is dragged.
    static double offset(const std::optional<State>& state, int count, int index, const QString& id);
    // The pointer's translation clamped so that row `index` of `count` stays within the list.
    static double clampTranslation(double translation, int index, int count);

    int count() const { return m_count; }
    void setCount(int count);
    bool active() const { return m_state.has_value(); }
    QString draggedId() const { return m_state ? m_state->id : QString(); }
    int from() const { return m_state ? m_state->from : -1; }
    double translation() const { return m_state ? m_state->translation : 0; }
    int targetIndex() const { return m_state ? targetIndex(*m_state, m_count) : -1; }
    const std::optional<State>& state() const { return m_state; }

    // A move of the gesture on row `index` (place `id`) by `translation` points. A drag of another
    // row than the recorded one starts afresh.
    Q_INVOKABLE void move(const QString& id, int index, double translation);
    // Release: emits reorderRequested(from, target) and clears the drag; nothing when none.
    Q_INVOKABLE void release();
    // The platform took the gesture away: the drag is forgotten, nothing is reordered.
    Q_INVOKABLE void cancel();
    Q_INVOKABLE double offsetFor(int index, const QString& id) const { return offset(m_state, m_count, index, id); }

Q_SIGNALS:
    void countChanged();
    void stateChanged();
    void targetIndexChanged();
    void reorderRequested(int from, int to);

private:
    void setState(std::optional<State> state);

    int m_count = 0;
    std::optional<State> m_state;
    int m_lastTarget = -1;
};

} // namespace qm
