#pragma once

// The accent colours the first run's stage draws with: the palette's seven ambience colours,
// darkest first. The stage reads entries 3, 4 and 6; a ramp of fewer than seven colours (a palette
// from elsewhere, a table cut short) is replaced whole by the violet ramp the artwork was drawn in,
// never read past its end. Pure; never fails.

#include <QColor>
#include <QList>

namespace qm {

class StageRamp {
public:
    static constexpr int length = 7;

    // `ambience` when it holds at least seven colours, else the violet ramp.
    static StageRamp of(const QList<QColor>& ambience);
    static const QList<QColor>& violet();

    // Entry k (0 to 6).
    const QColor& operator[](int k) const { return m_colours[k]; }
    const QList<QColor>& colours() const { return m_colours; }
    // Entry k at opacity `alpha` (multiplied with its own).
    QColor at(int k, double alpha) const;

private:
    explicit StageRamp(QList<QColor> colours) : m_colours(std::move(colours)) {}
    QList<QColor> m_colours;
};

} // namespace qm
