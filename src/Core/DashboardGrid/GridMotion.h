#pragma once

// The dashboard's springs, described as its motion is: a response (the period of the undamped
// swing, in seconds) and a damping fraction (1 settles without overshoot, less swings past the end
// and back). `progress` is the way from the start (0) to the end (1) after `t` seconds for a start at
// rest; `settleSeconds` is when it stays within a thousandth of the end. One helper for every spring
// of the dashboard: tiles sliding to new slots, a tile dropping into place, the page gliding to a
// card. Pure; a response of 0 or less is an instant jump.

namespace qm {

struct Spring {
    double response = 0.46;
    double damping = 0.84;

    double progress(double t) const;
    double settleSeconds(double epsilon = 0.001) const;

    static Spring slide() { return {0.46, 0.84}; }  // tiles to new slots, reorders, resets
    static Spring drop() { return {0.42, 0.78}; }   // a carried tile into its slot, a cancel
    static Spring glide() { return {0.45, 1.0}; }   // the page to a card after a jump
};

} // namespace qm
