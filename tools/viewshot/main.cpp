// viewshot: renders a registered view to a PNG, offscreen.
//
//   viewshot --list
//   viewshot gallery -o gallery.png [--size 1200x1500] [--scheme light|dark] [--accent blue]
//            [--color-intensity 0-100] [--ambient 0-100] [--contrast] [--reduce-motion]
//   viewshot --all DIR [--scheme ...]      every view, as DIR/<name>-<scheme>.png
//
// Runs in a private temporary home (settings written by the options never reach the user's), on
// the offscreen platform with the software renderer unless the environment names others. Set
// QT_SCALE_FACTOR=2 for a double-density picture.

#include "ViewRegistry.h"
#include "ViewRenderer.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlEngineExtensionPlugin>
#include <QTemporaryDir>

#include <cstdio>

// Refers to the statically linked plugin by name, so the linker keeps it and its QML types can be
// found.
Q_IMPORT_QML_PLUGIN(QuillmoorPlugin)

namespace {

// Points the four XDG base folders at subfolders of home, XDG_CACHE_HOME becoming
// home/xdg_cache_home for one. Must run before anything looks up a settings or cache path, since a
// path already resolved would still lead to the user's own.
void sandbox(const QTemporaryDir& home)
{
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString path = home.filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(path);
        qputenv(name, path.toLocal8Bit());
    }
}

// Accepts either case of the x and two positive integers: 1200X1500 gives 1200 by 1500, while 800,
// 800x and 0x600 give an empty size for the caller to refuse.
QSize parseSize(const QString& text)
{
    const QStringList parts = text.toLower().split(u'x');
    if (parts.size() != 2)
        return {};
    bool okW = false, okH = false;
    const int w = parts[0].toInt(&okW), h = parts[1].toInt(&okH);
    return okW && okH && w > 0 && h > 0 ? QSize(w, h) : QSize();
}

} // namespace

// The order is strict: arguments are parsed first, then the environment is set, and only then is
// the application made, as Qt picks its platform while constructing it. Returns 2 when the command
// line is refused here, 1 when there is no temporary folder or a view fails, and 0 otherwise.
int main(int argc, char** argv)
{
    QStringList arguments;
    // Collected by hand because QCoreApplication::arguments needs an application object, which
    // does not exist yet. The program name stays in, as the parser skips the first entry.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders a registered Quillmoor view to a PNG."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("view"), QStringLiteral("The view's registered name."));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("List the registered views."));
    const QCommandLineOption all(QStringLiteral("all"), QStringLiteral("Render every view into a folder."), QStringLiteral("folder"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("The PNG to write."), QStringLiteral("file"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Width x height in points."), QStringLiteral("WxH"));
    const QCommandLineOption scheme(QStringLiteral("scheme"), QStringLiteral("The desktop's colour scheme."), QStringLiteral("dark|light"), QStringLiteral("dark"));
    const QCommandLineOption accent(QStringLiteral("accent"), QStringLiteral("The accent's raw name."), QStringLiteral("name"));
    const QCommandLineOption intensity(QStringLiteral("color-intensity"), QStringLiteral("Colour intensity 0-100."), QStringLiteral("n"));
    const QCommandLineOption ambient(QStringLiteral("ambient"), QStringLiteral("Ambient light 0-100."), QStringLiteral("n"));
    const QCommandLineOption contrast(QStringLiteral("contrast"), QStringLiteral("Increased contrast."));
    const QCommandLineOption reduceMotion(QStringLiteral("reduce-motion"), QStringLiteral("Reduced motion."));
    parser.addOptions({list, all, output, size, scheme, accent, intensity, ambient, contrast, reduceMotion});
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "viewshot: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    // Unlike process, parse neither prints the help nor exits, so the option is answered here.
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }

    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (parser.isSet(contrast))
        qputenv("QUILLMOOR_INCREASE_CONTRAST", "1");
    if (parser.isSet(reduceMotion))
        qputenv("QUILLMOOR_REDUCE_MOTION", "1");
    // Declared before the application so that it is destroyed after it, and the folder is still
    // there while the application shuts down.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "viewshot: no temporary folder\n");
        return 1;
    }
    sandbox(home);

    QGuiApplication app(argc, argv);

    if (parser.isSet(list)) {
        for (const auto& view : qm::viewshot::views())
            std::printf("%-28s %4dx%-4d %s\n", qPrintable(view.name), view.size.width(), view.size.height(),
                        qPrintable(view.description));
        return 0;
    }

    qm::viewshot::RenderOptions options;
    // Neither name is checked here: applyAppearance refuses an unknown one at each render, so it
    // ends as a failed view and exit code 1.
    options.scheme = parser.value(scheme);
    options.accent = parser.value(accent);
    if (parser.isSet(size)) {
        options.size = parseSize(parser.value(size));
        // Refused here because render takes an empty size to mean the view's own.
        if (options.size.isEmpty()) {
            std::fprintf(stderr, "viewshot: the size must be WxH, e.g. 800x600\n");
            return 2;
        }
    }
    if (parser.isSet(intensity))
        options.colorIntensity = parser.value(intensity).toInt();
    if (parser.isSet(ambient))
        options.ambientLight = parser.value(ambient).toInt();

    // Points into the registry's list, which holds still because registration was over before main
    // began.
    QList<const qm::viewshot::View*> chosen;
    QString folder;
    // With --all, a view name or -o given alongside is not looked at.
    if (parser.isSet(all)) {
        folder = parser.value(all);
        QDir().mkpath(folder);
        for (const auto& view : qm::viewshot::views())
            chosen << &view;
    } else {
        if (parser.positionalArguments().size() != 1 || !parser.isSet(output)) {
            std::fprintf(stderr, "viewshot: name one view and an output file (-o); --list shows the views\n");
            return 2;
        }
        const auto* view = qm::viewshot::find(parser.positionalArguments().first());
        if (!view) {
            std::fprintf(stderr, "viewshot: no view named \"%s\"; --list shows the views\n",
                         qPrintable(parser.positionalArguments().first()));
            return 2;
        }
        chosen << view;
    }

    int failures = 0;
    for (const auto* view : chosen) {
        QString error;
        const QImage picture = qm::viewshot::render(*view, options, &error);
        // An empty folder means a single view. With --all out and the light scheme,
        // settings.shortcuts becomes out/settings.shortcuts-light.png.
        const QString file = folder.isEmpty() ? parser.value(output)
                                              : QDir(folder).filePath(view->name + u'-' + options.scheme + QStringLiteral(".png"));
        // A null picture comes with render's message; a failed save leaves error empty, which
        // picks the "cannot write" text. Either way the remaining views are still rendered.
        if (picture.isNull() || !picture.save(file, "PNG")) {
            std::fprintf(stderr, "viewshot: %s: %s\n", qPrintable(view->name),
                         qPrintable(error.isEmpty() ? QStringLiteral("cannot write ") + file : error));
            ++failures;
            continue;
        }
        std::printf("%s\n", qPrintable(file));
    }
    return failures == 0 ? 0 : 1;
}
