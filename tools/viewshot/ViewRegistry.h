#pragma once

// The views the gallery program can render. Each view issue registers its screens and components
// here with fixture data, from a .cpp file in tools/viewshot/views/:
//
//     QM_VIEWSHOT_VIEW(sidebar, {.name = "sidebar", .source = "qrc:/viewshot/views/Sidebar.qml",
//                                .size = {260, 700}, .setup = [](qm::viewshot::Fixture& f) {
//                                    f.properties["model"] = QVariant::fromValue(new SidebarModel(f.keep));
//                                }});
//
// QML files in tools/viewshot/views/ are served at qrc:/viewshot/views/<file>. Registration runs
// before main(); the registry is read on the main thread only.

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <functional>

class QQmlEngine;
class QQuickWindow;

namespace qm::viewshot {

// What a view's setup may prepare before the view is made.
struct Fixture {
    QQmlEngine* engine = nullptr;
    QVariantMap properties; // initial properties of the root object
    QObject* keep = nullptr; // parent for objects the fixture makes; deleted after the picture
    QString folder;          // a fresh empty folder for files the fixture writes
};

struct View {
    QString name;        // lower case, dotted by area: "gallery", "browser.list"
    QString description;
    QString source;      // URL of the QML file whose root object is the view (an Item or a Window)
    QSize size{800, 600};
    std::function<void(Fixture&)> setup;
    // Runs once the view's first frame is drawn, before the settle: a person's touch on the shown
    // view (rest the pointer on an item, press a key).
    std::function<void(QQuickWindow*)> shown;
    // Animation time after the first frame (and `shown`): animations, Behaviors and QML Timers run
    // through it on a stepped clock, with work on the shared pool and loading pictures waited for.
    int settleMs = 120;
    // The view's picture waits on its own wall-clock timers or players (a tour's timeline, video
    // frames, a preview read after a pause): its settle is spent in real time instead.
    bool settleOnWallClock = false;
};

bool registerView(View view);
const QList<View>& views();
const View* find(const QString& name);

} // namespace qm::viewshot

#define QM_VIEWSHOT_VIEW(ident, ...) \
    namespace { [[maybe_unused]] const bool qm_viewshot_##ident = qm::viewshot::registerView(View __VA_ARGS__); }
