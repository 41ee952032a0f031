#pragma once

// Where the program keeps its files and what it is called. Each value is computed once, on first
// use, and safe to read from any thread.

#include <QString>

namespace qm {

class RuntimeEnvironment {
public:
    // The support folder (XDG data folder + "/Quillmoor"), created on first use; a failure to create
    // it is left to the stores that write there.
    static QString supportDirectory();

    // The application identifier, and its maker's reverse-DNS prefix that begins every writer's queue label.
    static QString applicationIdentifier();
    static QString identifierPrefix();
};

} // namespace qm
