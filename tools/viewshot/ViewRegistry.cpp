/*
 * Keeps one name-sorted list that registerView fills from static initializers before main and that
 * lookups scan in order.
 */
#include "ViewRegistry.h"

#include <QtGlobal>

#include <algorithm>

namespace qm::viewshot {

namespace {
QList<View>& registry()
{
    // Built on the first call, so a registration in one file works whatever order the files'
    // static initializers run in.
    static QList<View> all;
    return all;
}
} // namespace

bool registerView(View view)
{
    auto& all = registry();
    if (find(view.name)) {
        qWarning("viewshot: the view %s is registered twice; the second is ignored", qPrintable(view.name));
        return false;
    }
    all.append(std::move(view));
    std::sort(all.begin(), all.end(), [](const View& a, const View& b) { return a.name < b.name; });
    return true;
}

const QList<View>& views() { return registry(); }

const View* find(const QString& name)
{
    for (const View& view : registry())
        if (view.name == name)
            return &view;
    return nullptr;
}

} // namespace qm::viewshot
