// The icon grid's rows over a flat list: how many rows a count makes, rows that come and go at the
// end as the list grows and shrinks, and a row's slice that follows inserts, removals and changes.

#include "FolderView/GridRows.h"

#include <QSignalSpy>
#include <QStringListModel>
#include <gtest/gtest.h>

using qm::GridRowSlice;
using qm::GridRows;

namespace {

QStringList names(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("n%1").arg(i));
    return list;
}

QStringList sliceTexts(const GridRowSlice& slice)
{
    QStringList texts;
    for (int i = 0; i < slice.rowCount(); ++i)
        texts.append(slice.data(slice.index(i), Qt::DisplayRole).toString());
    return texts;
}

} // namespace

TEST(GridRowsTest, RowsForACount)
{
    struct Case { int items, columns, rows; };
    const Case cases[] = {{0, 4, 0}, {1, 4, 1}, {4, 4, 1}, {5, 4, 2}, {7, 1, 7}, {7, 0, 7}, {-1, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.items << " items, " << c.columns << " columns");
        EXPECT_EQ(GridRows::rowsFor(c.items, c.columns), c.rows);
    }
}

TEST(GridRowsTest, RowsComeAndGoAtTheEnd)
{
    QStringListModel source(names(5));
    GridRows rows;
    rows.setSource(&source);
    rows.setColumns(2);
    EXPECT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.itemCount(), 5);
    EXPECT_EQ(rows.data(rows.index(2), GridRows::FirstRole).toInt(), 4);

    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    source.insertRows(5, 2);   // 7 items: a fourth row
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 3);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 3);
    source.insertRows(0, 1);   // 8 items: still four rows, nothing added
    EXPECT_EQ(inserted.size(), 1);
    source.removeRows(0, 5);   // 3 items: two rows
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 2);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 3);
    EXPECT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.itemCount(), 3);
    EXPECT_TRUE(reset.isEmpty());
    rows.setColumns(3);
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(rows.rowCount(), 1);
    source.setStringList({});
    EXPECT_EQ(rows.rowCount(), 0);
}

TEST(GridRowsTest, ASliceFollowsItsSource)
{
    QStringListModel source(names(7));
    GridRowSlice slice;
    slice.setSource(&source);
    slice.setColumns(3);
    slice.setFirst(3);
    EXPECT_EQ(sliceTexts(slice), QStringList({"n3", "n4", "n5"}));
    slice.setFirst(6);   // the last row holds one
    EXPECT_EQ(sliceTexts(slice), QStringList({"n6"}));
    slice.setFirst(3);
    EXPECT_EQ(sliceTexts(slice), QStringList({"n3", "n4", "n5"}));

    // An item inserted before the row moves every item of it on; the cells stay and are told.
    QSignalSpy changed(&slice, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&slice, &QAbstractItemModel::rowsRemoved);
    source.insertRows(0, 1);
    source.setData(source.index(0), "new");
    EXPECT_EQ(sliceTexts(slice), QStringList({"n2", "n3", "n4"}));
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_TRUE(removed.isEmpty());

    // A change inside the row reaches its cell alone; one outside reaches none.
    changed.clear();
    source.setData(source.index(4), "four");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 1);
    source.setData(source.index(7), "seven");
    EXPECT_EQ(changed.size(), 1);

    // The folder shrinks under the row: its end goes.
    source.removeRows(0, 4);   // 4 items left: the row from 3 holds one
    EXPECT_EQ(sliceTexts(slice), QStringList({"seven"}));
    EXPECT_EQ(removed.size(), 1);
    source.setStringList(names(2));
    EXPECT_EQ(slice.rowCount(), 0);
}
