// FileOperationQueue: the order of the steps of a rename job, so that a rename that frees a name
// runs before the rename that takes it, and the input order is kept wherever there is a choice.

#include "Core/Operations/FileOperationQueue.h"

#include <QHash>

#include <functional>
#include <queue>
#include <vector>

namespace qm {

QList<OperationStep> FileOperationQueue::orderedForRename(const QList<OperationStep>& steps)
{
    const int n = int(steps.size());
    QHash<QString, QList<int>> sources;
    for (int i = 0; i < n; ++i)
        sources[steps[i].source].append(i);
    std::vector<int> waiting(size_t(n), 0);
    std::vector<std::vector<int>> dependents(static_cast<size_t>(n), std::vector<int>{});
    for (int i = 0; i < n; ++i) {
        const OperationStep& step = steps[i];
        if (!step.destination || *step.destination == step.source)
            continue;
        const auto it = sources.constFind(*step.destination);
        if (it == sources.constEnd())
            continue;
        for (int j : *it) {
            if (j == i)
                continue;
            ++waiting[size_t(i)];
            dependents[size_t(j)].push_back(i);
        }
    }
    // A min-heap of positions: of the steps free to run, the earliest in the input goes first.
    std::priority_queue<int, std::vector<int>, std::greater<int>> heap;
    for (int i = 0; i < n; ++i) {
        if (waiting[size_t(i)] == 0)
            heap.push(i);
    }
    std::vector<bool> placed(size_t(n), false);
    QList<OperationStep> out;
    out.reserve(n);
    while (!heap.empty()) {
        const int i = heap.top();
        heap.pop();
        placed[size_t(i)] = true;
        out.append(steps[i]);
        for (int k : dependents[size_t(i)]) {
            if (--waiting[size_t(k)] == 0)
                heap.push(k);
        }
    }
    // Steps caught in a ring of names (and those waiting on one) keep their input order.
    for (int i = 0; i < n; ++i) {
        if (!placed[size_t(i)])
            out.append(steps[i]);
    }
    return out;
}

} // namespace qm
