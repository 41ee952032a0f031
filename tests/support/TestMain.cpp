// Test entry: every test process runs in its own sandbox. HOME and the XDG folders point at a fresh
// temporary folder, so no test reads or writes the real home, the real settings or another test's files.
// In the GUI and widget entries every QML warning fails the test it came in (QmlWarnings.h).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#if defined(QM_TEST_GUI)
#include "QmlWarnings.h"
#endif
#include "Platform/MediaReaders.h"
#include "support/MediaWriting.h"

#if defined(QM_TEST_WIDGETS)
#include <QApplication>
#elif defined(QM_TEST_GUI)
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <ftw.h>
#include <unistd.h>

namespace {
// Removes the sandbox by the system's bytes: names that are not UTF-8 are beyond Qt's own removal.
void removeTree(const QByteArray& root)
{
    ::nftw(root.constData(), [](const char* path, const struct stat*, int, FTW*) { std::remove(path); return 0; }, 16,
           FTW_DEPTH | FTW_PHYS);
}
} // namespace

// The media readers of a test process (Platform/MediaReaders.h): those of the tests' media module,
// loaded with the first media file read, as the program loads its own (see support/MediaWriting.h).
extern "C" const qm::MediaReaders* quillmoor_media_readers()
{
    if (!qmtest::testMediaModule())
        return nullptr;
    const qm::MediaReaders::Loaded loaded = qm::MediaReaders::load({QStringLiteral(QM_TEST_MEDIA_MODULE)});
    if (!loaded.readers)
        std::fprintf(stderr, "The tests' media module has no media readers: %s\n", qPrintable(loaded.problem));
    return loaded.readers;
}

int main(int argc, char** argv)
{
    // The machine's language is not the tests': numbers, dates and the system's own messages
    // (strerror, git's) read as on the bare machine the tests are written for (C.UTF-8), whatever the
    // desktop's LANG or LC_* say. A test of another locale sets its own (QLocale::setDefault), and a
    // CTest entry that runs a program under one names it in QM_TEST_LOCALE.
    std::vector<std::string> localeNames;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "LC_", 3) == 0)
            localeNames.emplace_back(*entry, std::strcspn(*entry, "="));
    for (const std::string& name : localeNames)
        qunsetenv(name.c_str());
    qunsetenv("LANGUAGE");
    const QByteArray locale = qgetenv("QM_TEST_LOCALE");
    qputenv("LANG", locale.isEmpty() ? QByteArray("C.UTF-8") : locale);

    // Nor is its screen's scale: a desktop's 2x (QT_SCALE_FACTOR and friends) would double every
    // picture a test grabs and squeeze its windows onto the offscreen screen (800 x 800 pixels, 400
    // x 400 at 2x). A test of a scale names it in QM_TEST_SCALE_FACTOR.
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_FONT_DPI",
                             "QT_USE_PHYSICAL_DPI"})
        qunsetenv(name);
    if (const QByteArray scale = qgetenv("QM_TEST_SCALE_FACTOR"); !scale.isEmpty())
        qputenv("QT_SCALE_FACTOR", scale);
    // Nor is its Qt Quick Controls style (KDE Plasma names its own): the views are drawn with Basic,
    // as the program draws them whatever QT_QUICK_CONTROLS_STYLE says.
    for (const char* name : {"QT_QUICK_CONTROLS_STYLE", "QT_QUICK_CONTROLS_FALLBACK_STYLE", "QT_QUICK_CONTROLS_CONF"})
        qunsetenv(name);

    QTemporaryDir sandbox(QDir::tempPath() + QStringLiteral("/quillmoor-test-XXXXXX"));
    if (!sandbox.isValid())
        return 2;
    const QString root = sandbox.path();
    const auto point = [&](const char* name, const QString& sub) {
        const QString path = root + QLatin1Char('/') + sub;
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    };
    point("HOME", QStringLiteral("home"));
    point("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
    point("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
    point("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
    point("XDG_STATE_HOME", QStringLiteral("home/.local/state"));
    point("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("QM_TEST_SANDBOX", QFile::encodeName(root));
    // The session bus of the machine is not ours to talk to from tests; a private one a test started
    // for a child run of this program (dbus-run-session) is.
    if (qEnvironmentVariableIsEmpty("QM_TEST_PRIVATE_BUS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    int result = 0;
    {
#if defined(QM_TEST_WIDGETS)
        QApplication app(argc, argv);
#elif defined(QM_TEST_GUI)
        QGuiApplication app(argc, argv);
#else
        QCoreApplication app(argc, argv);
#endif
        ::testing::InitGoogleTest(&argc, argv);
#if defined(QM_TEST_GUI)
        qmtest::watchQmlWarnings();
#endif
        result = RUN_ALL_TESTS();
    }
    // After the application object: what the program writes as it goes lands in the sandbox.
    removeTree(QFile::encodeName(root));
    return result;
}
