#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace qm {

// Keeps the texts of rows and headers that scroll from following the view's every move. Qt makes
// each Text watch the viewport until it is first given a text of its own, so that a very long text
// can draw only the lines in view; a Text that starts empty (a hidden chip's label, an absent note)
// keeps watching, and then every step of the scroll walks the whole scrolled content down to it and
// lays it out again. `settle(root)` stops the watch for every Text under `root` whose text is short
// (under Qt's own 10,000 characters), as a text set later would. What is drawn does not change.
// GUI thread. It cannot fail: no root, or nothing watching, leaves everything as it was.
class ScrolledTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Texts at least this long keep watching the viewport (Qt draws only their lines in view).
    static constexpr int kLongText = 10'000;

    // The items under `root` (and `root`) that were watching and no longer are.
    static int settleTree(QQuickItem* root);
    Q_INVOKABLE int settle(QQuickItem* root) const { return settleTree(root); }
};

} // namespace qm
