#pragma once

// Gathers the texts a finished dashboard keeps (the paths of its file lists, mostly) into one block.
// A build makes each of those strings among hundreds of thousands that it drops again, so the few
// thousand it keeps end up one or two to a page across tens of megabytes of otherwise free heap, each
// keeping its page resident for as long as the dashboard is shown. Packed, they take one block and
// the pages they sat on go back to the system (ProcessMemory::returnFreed). Strings that shared a
// text before share its one copy after. A packed string is an ordinary QString: changing one copies
// it out first. Any thread, on strings no other thread holds meanwhile; never fails (a string with
// no block of its own, a literal or an empty one, is left as it is).

#include <QString>

#include <vector>

namespace qm {

struct DashboardSnapshot;

class KeptTexts {
public:
    // Remembers `text` to be packed; it must live until pack().
    void add(QString& text);
    // Copies every remembered text into one block and points each string at its copy.
    void pack();

    // Packs the texts of the lists a finished dashboard keeps. A list shared with another value is
    // left alone, so that packing never copies a list.
    static void packDashboard(DashboardSnapshot& snapshot);

private:
    std::vector<QString*> m_texts;
};

} // namespace qm
