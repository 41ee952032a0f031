/*
 * Provides a source that reports online or not through a callback, using Qt's shared
 * QNetworkInformation object. The lifetime of one watch is that of its guard object.
 */
#include "Platform/NetworkWatch.h"

#include <QNetworkInformation>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace qm {

NetworkWatch::Source NetworkWatch::system()
{
    return [](Report report) -> std::function<void()> {
        if (!QNetworkInformation::instance())
            QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
        QNetworkInformation* information = QNetworkInformation::instance();
        if (!information)
            return [] {};
        // The context of both the connection and the timer, so deleting it ends the reports, even
        // a first one still waiting.
        auto* guard = new QObject(information);
        QObject::connect(information, &QNetworkInformation::reachabilityChanged, guard,
                         [report](QNetworkInformation::Reachability reachability) {
                             report(reachability == QNetworkInformation::Reachability::Online);
                         });
        // The state at the start, on the next turn, as later reports come.
        QTimer::singleShot(0, guard, [guard, report] {
            if (auto* info = QNetworkInformation::instance())
                report(info->reachability() == QNetworkInformation::Reachability::Online);
            (void)guard;
        });
        // Becomes null if the information object deletes its child first; stopping then deletes
        // nothing.
        QPointer<QObject> held(guard);
        return [held] { delete held.data(); };
    };
}

} // namespace qm
