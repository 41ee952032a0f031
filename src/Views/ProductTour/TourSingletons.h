#pragma once

// The product tour's process-wide models as QML singletons of the module: `ProductTour` (the tour's
// run) and `TourChips` (where the kind chips are). QML never owns them. GUI thread.

#include "Core/Tour/ProductTourFlow.h"
#include "TourChipsFrame.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace qm::views {

struct ProductTourSingleton {
    Q_GADGET
    QML_FOREIGN(qm::ProductTourFlow)
    QML_NAMED_ELEMENT(ProductTour)
    QML_SINGLETON
public:
    static qm::ProductTourFlow* create(QQmlEngine*, QJSEngine*)
    {
        QJSEngine::setObjectOwnership(&qm::ProductTourFlow::shared(), QJSEngine::CppOwnership);
        return &qm::ProductTourFlow::shared();
    }
};

struct TourChipsSingleton {
    Q_GADGET
    QML_FOREIGN(qm::TourChipsFrame)
    QML_NAMED_ELEMENT(TourChips)
    QML_SINGLETON
public:
    static qm::TourChipsFrame* create(QQmlEngine*, QJSEngine*)
    {
        QJSEngine::setObjectOwnership(&qm::TourChipsFrame::shared(), QJSEngine::CppOwnership);
        return &qm::TourChipsFrame::shared();
    }
};

} // namespace qm::views
