#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

namespace qm {

// Start-up figures for benchmarks (bench/startup.sh). With QUILLMOOR_PRINT_STARTUP_TIMES=1 in the
// environment the program prints to standard error, in milliseconds since its process started:
//   quillmoor-startup: window <ms>      the main window's first frame was shown
//   quillmoor-startup: first-row <ms>   the first frame holding a row (or cell) of the folder
// and nothing else; without the variable it prints nothing and watches nothing. Main thread.
class StartupTimes : public QObject {
    Q_OBJECT
public:
    static bool requested();
    // Milliseconds from the process's start (as the kernel recorded it) to now.
    static double sinceProcessStart();
    // Follows `window`'s frames until the first row is shown, when requested; else does nothing.
    static void watchIfRequested(QQuickWindow* window);

private:
    explicit StartupTimes(QQuickWindow* window);
    bool rowShown() const;
    void frameShown();

    QPointer<QQuickWindow> m_window;
    bool m_windowPrinted = false;
    bool m_rowAtFrame = false;
};

} // namespace qm
