// Background threads stand ten niceness steps below their process, whatever niceness the process was
// started with: under `nice -n 5` at 15, not at 10 beside the window; from `nice -n 9` on at 19. A
// thread already lower stays, and a pool thread that lowers itself for every task goes no further.

#include "Platform/BackgroundWork.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm;

namespace {

constexpr int backgroundWorkUnreachable = 100;

// The niceness a thread ends at after lowering itself twice, in a child process whose main thread was
// put at `process` and whose thread started at `thread`. A child, since niceness once given up cannot
// be taken back without privileges: this process stays as the test found it. Nothing when the child
// may not take those starting points (a run niced beyond them, without privileges); -100 when the
// child failed otherwise.
std::optional<int> backgroundWorkLoweredAt(int process, int thread)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // With PRIO_PROCESS, 0 is the calling thread: here the child's only one, its main thread.
        if (::setpriority(PRIO_PROCESS, 0, process) != 0)
            ::_exit(backgroundWorkUnreachable);
        int reached = -100;
        bool started = true;
        std::thread worker([&] {
            const id_t self = id_t(::syscall(SYS_gettid));
            if (thread != process && ::setpriority(PRIO_PROCESS, self, thread) != 0) {
                started = false;
                return;
            }
            BackgroundWork::lowerThisThread();
            BackgroundWork::lowerThisThread();
            errno = 0;
            const int now = ::getpriority(PRIO_PROCESS, self);
            if (errno == 0)
                reached = now;
        });
        worker.join();
        ::_exit(!started ? backgroundWorkUnreachable : reached == -100 ? 101 : reached + 20);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -100;
    if (WEXITSTATUS(status) == backgroundWorkUnreachable)
        return std::nullopt;
    return WEXITSTATUS(status) <= 39 ? WEXITSTATUS(status) - 20 : -100;
}

} // namespace

TEST(BackgroundWork, AThreadStandsTenStepsBelowItsProcess)
{
    struct Case {
        int process;
        int thread;
        int lowered;
    };
    const Case cases[] = {
        {0, 0, 10},     // started as usual
        {5, 5, 15},     // started under nice -n 5: still ten below the window
        {12, 12, 19},   // no lower than 19
        {19, 19, 19},   // started under nice -n 19
        {0, 14, 14},    // a thread already lower than asked stays there
        {0, 19, 19},
    };
    // A niceness below this process's own cannot be taken without privileges: a niced run leaves those
    // rows out (under nice -n 19 only the rows starting at 19 remain).
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "process at " << c.process << ", thread at " << c.thread);
        const std::optional<int> lowered = backgroundWorkLoweredAt(c.process, c.thread);
        if (!lowered)
            continue;
        EXPECT_EQ(*lowered, c.lowered);
        ++run;
    }
    EXPECT_GT(run, 0);
}
