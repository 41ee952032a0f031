#pragma once

#include <Qt>

namespace qm {

// One view's claim on the pointer cursor: while held, the view's cursor is pushed on the
// application's override-cursor stack, exactly once; letting go pops it exactly once, and so does
// the claim's end, so a view removed in the middle of a hover or a drag leaves no cursor behind.
// Main thread.
class CursorClaim {
public:
    explicit CursorClaim(Qt::CursorShape shape) : m_shape(shape) {}
    ~CursorClaim() { set(false); }
    CursorClaim(const CursorClaim&) = delete;
    CursorClaim& operator=(const CursorClaim&) = delete;

    // Pushes on true, pops on false; a request equal to the present state does nothing.
    void set(bool on);
    bool held() const { return m_held; }

private:
    Qt::CursorShape m_shape;
    bool m_held = false;
};

} // namespace qm
