#pragma once

// The stores of the user's arrangements as QML singletons of the module: `ControlPanel`, `Shelves`,
// `Collections`, `StorePrompts` (the confirmation on screen, if any), `CoverColours` and
// `CoverFollow`. Each is the process's one shared instance; QML never owns it. Main thread.
// `CoverPictureFilters` hands the choosers of a collection's cover their one list of name filters.

#include "Core/Covers/CoverAccent.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Stores/ShelfStore.h"
#include "Core/Stores/StorePrompter.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace qm::views {

template <typename T>
T* sharedForQml(T& instance)
{
    QJSEngine::setObjectOwnership(&instance, QJSEngine::CppOwnership);
    return &instance;
}

struct ControlPanelSingleton {
    Q_GADGET
    QML_FOREIGN(qm::ControlPanelStore)
    QML_NAMED_ELEMENT(ControlPanel)
    QML_SINGLETON
public:
    static qm::ControlPanelStore* create(QQmlEngine*, QJSEngine*) { return sharedForQml(qm::ControlPanelStore::shared()); }
};

struct ShelvesSingleton {
    Q_GADGET
    QML_FOREIGN(qm::ShelfStore)
    QML_NAMED_ELEMENT(Shelves)
    QML_SINGLETON
public:
    static qm::ShelfStore* create(QQmlEngine*, QJSEngine*) { return sharedForQml(qm::ShelfStore::shared()); }
};

struct CollectionsSingleton {
    Q_GADGET
    QML_FOREIGN(qm::CollectionStore)
    QML_NAMED_ELEMENT(Collections)
    QML_SINGLETON
public:
    static qm::CollectionStore* create(QQmlEngine*, QJSEngine*) { return sharedForQml(qm::CollectionStore::shared()); }
};

struct StorePromptsSingleton {
    Q_GADGET
    QML_FOREIGN(qm::PromptQueue)
    QML_NAMED_ELEMENT(StorePrompts)
    QML_SINGLETON
public:
    static qm::PromptQueue* create(QQmlEngine*, QJSEngine*) { return sharedForQml(qm::PromptQueue::shared()); }
};

struct CoverColoursSingleton {
    Q_GADGET
    QML_FOREIGN(qm::CoverAccent)
    QML_NAMED_ELEMENT(CoverColours)
    QML_SINGLETON
public:
    static qm::CoverAccent* create(QQmlEngine*, QJSEngine*) { return sharedForQml(qm::CoverAccent::shared()); }
};

// The header's moving cover colours, as the cover colours' `banner` hands them to the backdrop.
struct BannerBlendForeign {
    Q_GADGET
    QML_FOREIGN(qm::BannerBlend)
    QML_ANONYMOUS
};

struct CoverFollowSingleton {
    Q_GADGET
    QML_FOREIGN(qm::CoverFollow)
    QML_NAMED_ELEMENT(CoverFollow)
    QML_SINGLETON
public:
    static qm::CoverFollow* create(QQmlEngine*, QJSEngine*) { return sharedForQml(qm::CoverFollow::shared()); }
};

// The name filters of the QML cover choosers (the sidebar's "Choose Cover…", the collection
// editor's well), the same list the header's chooser shows (CollectionStore::coverPictureFilters).
// Makes no store.
class CoverPictureFilters : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList filters READ filters CONSTANT)
public:
    using QObject::QObject;
    static QStringList filters() { return qm::CollectionStore::coverPictureFilters(); }
};

} // namespace qm::views
