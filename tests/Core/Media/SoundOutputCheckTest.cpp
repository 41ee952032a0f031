// The sound check's bookkeeping on an opener the test holds: asks during an opening share its one
// answer, an opening past the bound is answered "stalled" and its late answer dropped, the few
// openings given up on cap the threads left stuck (then asks are answered "stalled" at once), and a
// stuck opening that returns makes room for a fresh one.

#include "Core/Media/SoundOutputCheck.h"
#include "support/TestSupport.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace qm;
using namespace std::chrono_literals;
using Answer = SoundOutputCheck::Answer;

namespace {

// Openings that wait until the test lets them go; each returns `opens`.
struct HeldOpener {
    std::mutex mutex;
    std::condition_variable wake;
    int letGo = 0;              // openings allowed to return
    std::atomic<int> started{0};
    std::atomic<bool> opens{true};

    SoundOutputCheck::Opener opener()
    {
        return [this] {
            const int mine = started.fetch_add(1);
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return letGo > mine; });
            return opens.load();
        };
    }
    void release(int count)
    {
        {
            std::lock_guard lock(mutex);
            letGo += count;
        }
        wake.notify_all();
    }
};

} // namespace

TEST(SoundOutputCheck, SharesOpeningsGivesUpOnStalledOnesAndCapsThem)
{
    HeldOpener held;
    std::vector<Answer> answers;
    {
        SoundOutputCheck check(held.opener(), 2s);
        const auto ask = [&] { check.ask([&](Answer answer) { answers.push_back(answer); }); };

        // Two asks, one opening, one answer each.
        ask();
        ask();
        held.release(1);
        ASSERT_TRUE(qmtest::waitUntil([&] { return answers.size() == 2; }, 10s));
        EXPECT_EQ(answers, (std::vector{Answer::opens, Answer::opens}));
        EXPECT_EQ(held.started.load(), 1);

        // Openings that never return: each is answered "stalled" after the bound, up to the cap.
        answers.clear();
        for (int i = 0; i < SoundOutputCheck::kMostOpenings; ++i) {
            ask();
            ASSERT_TRUE(qmtest::waitUntil([&] { return answers.size() == size_t(i + 1); }, 10s));
        }
        EXPECT_EQ(answers, std::vector<Answer>(SoundOutputCheck::kMostOpenings, Answer::stalled));
        EXPECT_EQ(held.started.load(), 1 + SoundOutputCheck::kMostOpenings);
        ask();   // all stuck: answered at once, no more threads
        EXPECT_EQ(answers.size(), size_t(SoundOutputCheck::kMostOpenings + 1));
        EXPECT_EQ(answers.back(), Answer::stalled);

        // The stuck ones return late (their answers are dropped); the next ask opens afresh.
        held.opens = false;
        held.release(SoundOutputCheck::kMostOpenings + 1);
        ASSERT_TRUE(qmtest::waitUntil([&] { return check.openingsOut() == 0; }, 10s));
        EXPECT_EQ(answers.size(), size_t(SoundOutputCheck::kMostOpenings + 1));
        ask();
        ASSERT_TRUE(qmtest::waitUntil([&] { return answers.size() == size_t(SoundOutputCheck::kMostOpenings + 2); }, 10s));
        EXPECT_EQ(answers.back(), Answer::none);
    }
}
