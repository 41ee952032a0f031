/*
 * Turns one registered view into an image through a fixed sequence: appearance, fixture, root
 * object, first frame, settle, grab. The render function drives it, stopping at the first failure
 * with a null image and, when the caller passed a place for it, a message. The settle runs either
 * on the wall clock through spin or on a SettleClock that asks workUnderWay whether to hold time
 * still. Accent, dials and palette are shared by the whole process, so what one render applies
 * stays in force for the next.
 */
#include "ViewRenderer.h"

#include "SettleClock.h"

#include "Core/Settings/AppSettings.h"
#include "Core/Settings/SettingEnums.h"
#include "Platform/WorkPool.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

#include <memory>

namespace qm::viewshot {

namespace {

// The desktop palettes the program may find itself under. The program's own look stays dark; the
// palette shows whether anything leaks from the desktop's colours.
QPalette desktopPalette(bool light)
{
    QPalette p;
    const QColor window = light ? QColor(0xFA, 0xFA, 0xFA) : QColor(0x24, 0x24, 0x24);
    const QColor text = light ? QColor(0x2E, 0x34, 0x36) : QColor(0xFF, 0xFF, 0xFF);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, light ? QColor(Qt::white) : QColor(0x1E, 0x1E, 0x1E));
    p.setColor(QPalette::AlternateBase, light ? QColor(0xF0, 0xF0, 0xF0) : QColor(0x2A, 0x2A, 0x2A));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, light ? QColor(0xED, 0xED, 0xED) : QColor(0x3A, 0x3A, 0x3A));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xE4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, light ? QColor(0x92, 0x95, 0x95) : QColor(0x9A, 0x9A, 0x9A));
    return p;
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

constexpr int imageLoading = 2; // Image.Loading

// Repeats the update request on each pass so that a window with nothing new to show still draws,
// and returns false once timeoutMs passes without a swap.
bool waitForFrame(QQuickWindow* window, int timeoutMs)
{
    bool swapped = false;
    // Naming the window as context delivers the lambda on the window's thread, so a plain bool is
    // enough. The lambda refers to a local, hence the disconnect before returning.
    auto link = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swapped] { swapped = true; });
    QElapsedTimer clock;
    clock.start();
    while (!swapped && clock.elapsed() < timeoutMs) {
        window->requestUpdate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QObject::disconnect(link);
    return swapped;
}

// Work a view waits for off the main thread: pictures still loading, jobs on the shared pool.
bool workUnderWay(QQuickWindow* window)
{
    if (qm::workPool().activeThreadCount() > 0 || QThreadPool::globalInstance()->activeThreadCount() > 0)
        return true;
    const auto items = window->contentItem()->findChildren<QQuickItem*>();
    return std::any_of(items.begin(), items.end(), [](const QQuickItem* item) {
        // Matched by class name and property, so the private image type's header is not needed.
        // Only a status of 2 holds the settle; a picture that is ready or has failed does not.
        return item->inherits("QQuickImageBase") && item->property("status").toInt() == imageLoading;
    });
}

} // namespace

// Takes effect step by step: an unknown accent is refused before anything changes, while the
// scheme is checked after the accent and dials are set.
bool applyAppearance(const RenderOptions& options, QString* error)
{
    AppSettings& settings = AppSettings::shared();
    if (!options.accent.isEmpty()) {
        const auto accent = fromRaw<AccentChoice>(options.accent);
        if (!accent) {
            if (error)
                *error = QStringLiteral("unknown accent \"%1\"").arg(options.accent);
            return false;
        }
        settings.setAccent(*accent);
    }
    if (options.colorIntensity >= 0)
        settings.setColorIntensity(options.colorIntensity);
    if (options.ambientLight >= 0)
        settings.setAmbientLight(options.ambientLight);
    if (options.glassIntensity >= 0)
        settings.setGlassIntensity(options.glassIntensity);
    if (options.scheme != u"dark" && options.scheme != u"light") {
        if (error)
            *error = QStringLiteral("unknown scheme \"%1\" (dark or light)").arg(options.scheme);
        return false;
    }
    QGuiApplication::setPalette(desktopPalette(options.scheme == u"light"));
    return true;
}

QImage render(const View& view, const RenderOptions& options, QString* error)
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return QImage();
    };
    if (!applyAppearance(options, error))
        return {};

    // QSize counts as empty when either side is zero or less, so 800x0 also falls back to the
    // view's own size.
    const QSize size = options.size.isEmpty() ? view.size : options.size;
    QQmlEngine engine;
    // The Quillmoor module is compiled into the program; its qmldir lives under qrc:/Quillmoor.
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.rootContext()->setContextProperty(QStringLiteral("viewshotScheme"), options.scheme);
    QTemporaryDir folder;
    // Locals go in reverse order on each return, so the root is destroyed before the fixture's
    // objects, and those before the folder and the engine they may use.
    auto keep = std::make_unique<QObject>();
    Fixture fixture{&engine, {}, keep.get(), folder.path()};
    if (view.setup)
        view.setup(fixture);

    std::unique_ptr<QQuickWindow> ownWindow; // outlives the root item it hosts
    QQmlComponent component(&engine, QUrl(view.source));
    if (component.isError())
        return fail(component.errorString());
    std::unique_ptr<QObject> root(component.createWithInitialProperties(fixture.properties));
    if (!root)
        return fail(component.errorString());

    QQuickWindow* window = qobject_cast<QQuickWindow*>(root.get());
    if (!window) {
        auto* item = qobject_cast<QQuickItem*>(root.get());
        if (!item)
            return fail(QStringLiteral("the root of %1 is neither an item nor a window").arg(view.source));
        ownWindow = std::make_unique<QQuickWindow>();
        window = ownWindow.get();
        // Shows wherever the item paints nothing: 0xFAFAFA under the light scheme, 0x242424 under
        // dark.
        window->setColor(QGuiApplication::palette().color(QPalette::Window));
        // Sets only the visual parent; root still owns the item and deletes it.
        item->setParentItem(window->contentItem());
        item->setSize(size);
    }
    window->resize(size);
    window->show();
    if (!waitForFrame(window, 5000))
        return fail(QStringLiteral("no frame was drawn"));
    if (view.shown)
        view.shown(window);
    if (view.settleOnWallClock) {
        spin(view.settleMs);
    } else {
        // Scoped to this block so the clock is uninstalled before the grab. With the default 120
        // ms it steps seven frames of 16 ms (112) and a last one of 8.
        SettleClock clock;
        clock.run(view.settleMs, [window] { return workUnderWay(window); });
    }
    QImage picture = window->grabWindow();
    window->hide();
    if (picture.isNull())
        return fail(QStringLiteral("the window could not be grabbed"));
    root.reset();
    return picture;
}

} // namespace qm::viewshot
