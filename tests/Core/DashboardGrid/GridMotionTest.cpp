#include "Core/DashboardGrid/GridMotion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qm;

// The dashboard's springs: the page's glide (damping 1) never passes its end and settles; the drop
// (damping 0.78) swings past once by its known overshoot; both start at rest and end where asked.
TEST(GridMotion, SpringsReachTheirEndWithTheirOvershoot)
{
    struct Case {
        const char* name;
        Spring spring;
        double overshoot; // the furthest past the end, as a fraction of the way
    };
    const Case cases[] = {
        {"glide", Spring::glide(), 0},
        {"slide", Spring::slide(), std::exp(-M_PI * 0.84 / std::sqrt(1 - 0.84 * 0.84))},
        {"drop", Spring::drop(), std::exp(-M_PI * 0.78 / std::sqrt(1 - 0.78 * 0.78))},
        {"overdamped", Spring{0.5, 1.6}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double settle = c.spring.settleSeconds();
        EXPECT_GT(settle, 0.1);
        EXPECT_LT(settle, 3.0);
        EXPECT_EQ(c.spring.progress(0), 0);
        EXPECT_NEAR(c.spring.progress(settle), 1, 0.0011);
        double peak = 0, last = 0;
        bool monotone = true;
        for (double t = 0.001; t <= settle; t += 0.001) {
            const double p = c.spring.progress(t);
            peak = std::max(peak, p);
            monotone = monotone && p >= last - 1e-12;
            last = p;
        }
        EXPECT_NEAR(peak - 1, c.overshoot, 0.002);
        EXPECT_EQ(monotone, c.overshoot == 0);
        // Past its settling time the spring stays within a thousandth of the end.
        for (double t = settle; t < settle + 2; t += 0.01)
            EXPECT_NEAR(c.spring.progress(t), 1, 0.001) << t;
    }
    // No response: an instant jump.
    const Spring instant{0, 1};
    EXPECT_EQ(instant.settleSeconds(), 0);
    EXPECT_EQ(instant.progress(0.01), 1);
}
