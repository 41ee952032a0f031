#pragma once

// Where the program keeps its files and whether it runs under the test harness. Each value is
// computed once, on first use, and safe to read from any thread.

#include <QString>

namespace qm {

class RuntimeEnvironment {
public:
    // The test harness sets QUILLMOOR_TESTING=1.
    static bool isTesting();
    // The support folder (XDG data folder + "/Quillmoor"), created on first use; a failure to create
    // it is left to the stores that write there.
    static QString supportDirectory();
    // Under the test harness: the folder "Home" inside the process's own sandbox.
    static QString testHome();
    // The per-process throw-away folder under the test harness (never a fixed shared path, never
    // emptied); empty outside tests.
    static QString sandbox();

    // The application identifier, and its maker's reverse-DNS prefix that begins every writer's queue label.
    static QString applicationIdentifier();
    static QString identifierPrefix();
};

} // namespace qm
