#pragma once

// The staged dashboard's pictures, read once per process: `preload()` (called each time a scene is
// shown) starts the one decode of the data folder on the global pool unless the library is there or
// a decode runs; the finished library reaches the GUI thread through a Mailbox in one assignment
// (`libraryChanged`). The folder is the program's own resources (":/Quillmoor/OnboardingDashboard")
// when they hold "charts-data.json", else the folder named by QUILLMOOR_ONBOARDING_DASHBOARD, else
// none. Nothing is reported to the user: a missing folder or file leaves its layer out and writes one
// line to the log, once.
//
// One per process (`shared()`), GUI thread.

#include "Core/OnboardingStage/DashboardLibrary.h"
#include "Platform/Mailbox.h"

#include <QObject>

#include <memory>

namespace qm {

class OnboardingDashboardAssets : public QObject {
    Q_OBJECT
public:
    explicit OnboardingDashboardAssets(QString folder, QObject* parent = nullptr);
    ~OnboardingDashboardAssets() override;
    static OnboardingDashboardAssets& shared();
    // The data folder as the program finds it (resources, then the environment).
    static QString locate();

    void preload();
    bool loading() const { return m_loading; }
    // None until loaded; loaded is final.
    std::shared_ptr<const DashboardLibrary> library() const { return m_library; }

Q_SIGNALS:
    void libraryChanged();

private:
    QString m_folder;
    bool m_loading = false;
    bool m_logged = false;
    std::shared_ptr<const DashboardLibrary> m_library;
    std::shared_ptr<Mailbox> m_mailbox;
};

} // namespace qm
