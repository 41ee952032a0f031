// Every QML file of the program compiles through the engine as the program loads it (from the
// module in the resources), so that a QML module the program imports and the system lacks fails the
// suite instead of leaving a screen or a dialog silently empty. The desktop's dialogs the program
// opens have their own QML implementation with imports of its own (the folder chooser needs
// Qt.labs.folderlistmodel): each is compiled too.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>

namespace {

QStringList sourceQmlFiles()
{
    QStringList files;
    const QDir views(QStringLiteral(QM_PROJECT_SOURCE_DIR "/src/Views"));
    QDirIterator it(views.path(), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(views.relativeFilePath(it.next()));
    files.sort();
    return files;
}

QString errorsOf(const QQmlComponent& component)
{
    QStringList lines;
    for (const QQmlError& error : component.errors())
        lines.append(error.toString());
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(QmlModules, EveryQmlFileOfTheProgramCompiles)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    const QStringList files = sourceQmlFiles();
    ASSERT_GT(files.size(), 50);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QUrl url(QStringLiteral("qrc:/Quillmoor/") + file);
        ASSERT_TRUE(QFileInfo::exists(QStringLiteral(":/Quillmoor/") + file)) << "not in the module";
        QQmlComponent component(&engine, url, QQmlComponent::PreferSynchronous);
        EXPECT_TRUE(component.isReady()) << errorsOf(component).toStdString();
    }
}

// The dialogs of QtQuick.Dialogs that the program's QML declares, compiled as Qt shows them where no
// native dialog is offered (offscreen, most desktops without a portal).
TEST(QmlModules, TheDesktopDialogsTheProgramOpensCompile)
{
    QSet<QString> used;
    const QRegularExpression declared(QStringLiteral("^\\s*(FileDialog|FolderDialog|ColorDialog|FontDialog|MessageDialog)\\s*\\{"),
                                      QRegularExpression::MultilineOption);
    for (const QString& file : sourceQmlFiles()) {
        QFile source(QStringLiteral(QM_PROJECT_SOURCE_DIR "/src/Views/") + file);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        auto matches = declared.globalMatch(QString::fromUtf8(source.readAll()));
        while (matches.hasNext())
            used.insert(matches.next().captured(1));
    }
    ASSERT_TRUE(used.contains(QStringLiteral("FolderDialog")));   // the sidebar's "Add Folder…"

    QQmlEngine engine;
    for (const QString& dialog : used) {
        SCOPED_TRACE(dialog.toStdString());
        QString implementation;
        for (const QString& root : engine.importPathList()) {
            const QString candidate = root + QStringLiteral("/QtQuick/Dialogs/quickimpl/qml/") + dialog + QStringLiteral(".qml");
            if (QFileInfo::exists(candidate)) {
                implementation = candidate;
                break;
            }
        }
        ASSERT_FALSE(implementation.isEmpty()) << "QtQuick.Dialogs has no implementation of it";
        QQmlComponent component(&engine, QUrl::fromLocalFile(implementation), QQmlComponent::PreferSynchronous);
        EXPECT_TRUE(component.isReady()) << errorsOf(component).toStdString();
    }
}
