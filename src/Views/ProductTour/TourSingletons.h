#pragma once

// The product tour's process-wide models as QML singletons of the module: `ProductTour` (the tour's
// run) and `TourChips` (where the kind chips are); and the pointer driver's type. QML never owns them. GUI thread.

#include "Core/Tour/ProductTourFlow.h"
#include "Core/Tour/TourPointerDriver.h"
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

// The tour pointer's model, as the overlay's `tour.pointer` hands it to the pointer stage.
struct TourPointerDriverForeign {
    Q_GADGET
    QML_FOREIGN(qm::TourPointerDriver)
    QML_NAMED_ELEMENT(TourPointerDriver)
    QML_UNCREATABLE("made by the tour overlay")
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
