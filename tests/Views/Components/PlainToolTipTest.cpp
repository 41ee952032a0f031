// The rows that show a file's name or path in their tooltip, each fed a name that looks like markup:
// the tooltip that appears under the pointer is the program's one tooltip (its text item plain text),
// and it shows the characters as they were typed, not red and bold.

#include "support/TestSupport.h"
#include "support/ViewHost.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString plainToolTipMarkupName = QStringLiteral("<font color=\"red\">x<b>y");

struct PlainToolTipCase {
    const char* view;
    QByteArray qml;   // %NAME% stands for the name, as a JavaScript string
    QSize size;
};

// The tooltip's text item once one shows, else null.
QQuickItem* plainToolTipShown(qmtest::ViewHost& host)
{
    QQuickItem* found = nullptr;
    qmtest::waitUntil([&] {
        found = host.first(QStringLiteral("plainToolTipText"));
        return found != nullptr;
    });
    return found;
}

} // namespace

TEST(PlainToolTip, NamesInTooltipsAreNeverReadAsMarkup)
{
    const QList<PlainToolTipCase> cases = {
        {"FileListRow", "FileListRow { item: ({ name: %NAME%, path: \"/home/u/\" + %NAME%, folder: \"~\" }) }", {420, 120}},
        {"CopyQueueRow", "CopyQueueRow { fileName: %NAME%; folderName: \"u\"; fullPath: \"/home/u/\" + %NAME% }", {300, 120}},
        {"CopyQueuePickRow", "CopyQueuePickRow { fileName: %NAME%; folderName: \"u\"; fullPath: \"/home/u/\" + %NAME% }",
         {300, 120}},
        {"VersionFamilyRow", "VersionFamilyRow { family: ({ stem: %NAME%, directory: \"/home/u/\" + %NAME%, count: 2,"
                             " sizeText: \"4 KB\", orbs: 2 }) }",
         {420, 120}},
        {"DuplicateCopyLine", "DuplicateCopyLine { copy: ({ name: %NAME%, path: \"/home/u/\" + %NAME%, mayMark: true }) }",
         {420, 120}},
        {"ShelfRow", "ShelfRow { index: 0; path: \"/home/u/\" + %NAME%; name: %NAME%; folder: \"u\"; sizeText: \"4 bytes\";"
                     " highlighted: false; modified: new Date(); fileSize: 4; kind: 0; isDirectory: false; isPackage: false }",
         {300, 120}},
        {"SidebarRow", "SidebarRow { title: %NAME%; symbol: \"folder\"; tooltip: \"/home/u/\" + %NAME% }", {240, 120}},
    };
    QByteArray quoted = plainToolTipMarkupName.toUtf8();
    quoted.replace("\"", "\\\"");
    for (const PlainToolTipCase& c : cases) {
        SCOPED_TRACE(c.view);
        qmtest::ViewHost host;
        QByteArray qml = c.qml;
        qml.replace("%NAME%", "\"" + quoted + "\"");
        QQuickItem* view = host.show(qml, c.size);
        ASSERT_NE(view, nullptr);
        // Into the row and across it: the hover handlers see the pointer arrive and move.
        QTest::mouseMove(&host.window, QPoint(2, 2));
        QTest::mouseMove(&host.window, QPoint(c.size.width() / 3, 10));
        QQuickItem* text = plainToolTipShown(host);
        ASSERT_NE(text, nullptr) << "no tooltip of the program's own under the pointer";
        EXPECT_EQ(text->property("textFormat").toInt(), 0) << "Text.PlainText";
        EXPECT_TRUE(text->property("text").toString().endsWith(plainToolTipMarkupName))
            << text->property("text").toString().toStdString();
    }
}
