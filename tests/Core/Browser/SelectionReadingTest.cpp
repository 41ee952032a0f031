// The selection read back from inside every signal the browser sends, while the window moves with a
// row selected: a listener (the details section, the menus) may read it at any of them, so each
// must find the shown rows and their index agreeing, and a selected record that is the one selected.
#include "BrowserFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QMetaMethod>

#include <gtest/gtest.h>

#include <functional>

using namespace browsertest;
using qm::Browser;

namespace {

// Connected to every signal of one browser; at each, checks that the shown rows and their index
// agree and reads the selection as a listener would. Remembers what it found wrong.
class SelectionReadingProbe : public QObject {
    Q_OBJECT
public:
    explicit SelectionReadingProbe(Browser& browser) : m_browser(browser)
    {
        const QMetaObject& meta = Browser::staticMetaObject;
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("read()"));
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() == QMetaMethod::Signal)
                connect(&browser, method, this, slot);
        }
    }
    QStringList faults;
    int reads = 0;

public Q_SLOTS:
    void read()
    {
        ++reads;
        const QString signal = QString::fromLatin1(senderSignalIndex() >= 0 ? sender()->metaObject()->method(senderSignalIndex()).name()
                                                                             : QByteArray("?"));
        const QList<qm::FileItem>& rows = m_browser.visibleItems();
        const QHash<QString, int>& index = m_browser.visibleIndex();
        for (auto it = index.cbegin(); it != index.cend(); ++it) {
            if (*it < 0 || *it >= rows.size() || rows[*it].path != it.key()) {
                faults.append(signal + QStringLiteral(": the index puts ") + it.key() + QStringLiteral(" at row ")
                              + QString::number(*it) + QStringLiteral(" of ") + QString::number(rows.size()));
                return;   // reading the selection now would read past the rows
            }
        }
        if (index.size() > rows.size())
            faults.append(signal + QStringLiteral(": more index entries than rows"));
        const std::optional<qm::FileItem> item = m_browser.selectedItem();
        if (item && (!m_browser.selection() || item->path != *m_browser.selection()))
            faults.append(signal + QStringLiteral(": the selected record is ") + item->path);
        for (const qm::FileItem& picked : m_browser.selectedItems())
            if (!m_browser.selected().contains(picked.path) && (!m_browser.selection() || picked.path != *m_browser.selection()))
                faults.append(signal + QStringLiteral(": ") + picked.path + QStringLiteral(" read as selected"));
        m_browser.selectedURLs();
    }

private:
    Browser& m_browser;
};

// root: folders "other" (empty) and "sub" (six files), four files a..d; rows sorted folders first.
class SelectionReading : public ::testing::Test {
public:
    void SetUp() override
    {
        root = QDir(qmtest::makeTempDir(QStringLiteral("selread"))).canonicalPath();
        ASSERT_TRUE(QDir().mkpath(path("other")));
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            ASSERT_TRUE(qmtest::writeFile(path(name), "x"));
        for (const char* name : {"x1.txt", "x2.txt", "x3.txt", "x4.txt", "x5.txt", "x6.txt"})
            ASSERT_TRUE(qmtest::writeFile(path("sub/") + QLatin1String(name), "x"));
        settings.values.searchWhileTyping = true;
        browser = openBrowser(root, settings);
    }
    QString path(const QString& name) const { return root + QLatin1Char('/') + name; }
    QString path(const char* name) const { return path(QString::fromLatin1(name)); }
    // Opens `folder`, waits for its rows and selects the last one (the row furthest down).
    void openAndSelectLast(const QString& folder)
    {
        if (browser->location() != folder)
            browser->navigate(folder);
        ASSERT_TRUE(settle(*browser));
        ASSERT_FALSE(browser->visibleItems().isEmpty()) << folder.toStdString();
        selectRow(browser->visibleItems().last().name);
    }
    void selectRow(const QString& name)
    {
        const auto& rows = browser->visibleItems();
        const auto it = std::find_if(rows.cbegin(), rows.cend(), [&](const qm::FileItem& row) { return row.name == name; });
        ASSERT_NE(it, rows.cend()) << name.toStdString();
        browser->select(*it, false, false);
        ASSERT_EQ(browser->selectedItem()->name, name);
    }

    QString root;
    TestSettings settings;
    std::unique_ptr<Browser> browser;
};

} // namespace

// Navigate, open a folder, up, back, forward, a kind chip and a search, each with a row selected far
// down the list: every signal on the way finds the rows and their index agreeing, and at the end the
// selection is empty or names a record it can read.
TEST_F(SelectionReading, EverySignalOfAMoveFindsTheSelectionReadable)
{
    using Setup = std::function<void(SelectionReading&)>;
    const struct {
        const char* title;
        Setup before;                               // where the row is selected
        std::function<void(Browser&, SelectionReading&)> act;
        bool selectionKept;                         // the selected row stays selected
    } cases[] = {
        {"navigate to an empty folder", [](SelectionReading& t) { t.openAndSelectLast(t.root); },
         [](Browser& b, SelectionReading& t) { b.navigate(t.path("other")); }, false},
        {"open the selected folder",
         [](SelectionReading& t) {
             t.openAndSelectLast(t.root);
             t.selectRow(QStringLiteral("sub"));
         },
         [](Browser& b, SelectionReading& t) { b.navigate(t.path("sub")); }, false},
        {"up", [](SelectionReading& t) { t.openAndSelectLast(t.path("sub")); }, [](Browser& b, SelectionReading&) { b.goUp(); },
         false},
        {"back",
         [](SelectionReading& t) {
             t.openAndSelectLast(t.root);
             t.openAndSelectLast(t.path("sub"));
         },
         [](Browser& b, SelectionReading&) { b.goBack(); }, false},
        {"forward",
         [](SelectionReading& t) {
             t.openAndSelectLast(t.path("sub"));
             t.browser->goBack();
             t.openAndSelectLast(t.root);
         },
         [](Browser& b, SelectionReading&) { b.goForward(); }, false},
        {"a kind chip that leaves the row out", [](SelectionReading& t) { t.openAndSelectLast(t.root); },
         [](Browser& b, SelectionReading&) { b.setKindFilter(qm::FileKind::folder); }, true},
        {"a search that leaves the row out", [](SelectionReading& t) { t.openAndSelectLast(t.root); },
         [](Browser& b, SelectionReading&) { b.setQuery(QStringLiteral("a.t")); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        browser = openBrowser(root, settings);
        ASSERT_NO_FATAL_FAILURE(c.before(*this));
        const QString selected = *browser->selection();
        SelectionReadingProbe probe(*browser);
        c.act(*browser, *this);
        ASSERT_TRUE(settle(*browser));
        EXPECT_GT(probe.reads, 0);
        EXPECT_EQ(probe.faults, QStringList());
        if (c.selectionKept) {
            EXPECT_EQ(browser->selection(), selected);
            ASSERT_TRUE(browser->selectedItem().has_value());
            EXPECT_EQ(browser->selectedItem()->path, selected);
        } else {
            EXPECT_EQ(browser->selection(), std::nullopt);
            EXPECT_FALSE(browser->hasSelection());
            EXPECT_EQ(browser->selectedItem(), std::nullopt);
        }
    }
}

#include "SelectionReadingTest.moc"
