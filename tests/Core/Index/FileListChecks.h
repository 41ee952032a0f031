#pragma once

// What the file list tests check of a list: that it gives back every figure of every file exactly.

#include "Core/Index/FileList.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace qmtest {

// A date as a walk reads it: seconds since 1970 and nanoseconds, counted from 2001-01-01.
inline qm::Instant walkDate(std::int64_t unixSeconds, std::int64_t nanoseconds)
{
    return double(unixSeconds) - 978307200.0 + double(nanoseconds) / 1e9;
}

// Every figure of every file, read whole and one by one, is bit for bit what was put in.
inline void expectSameFiles(const qm::FileList& list, const QList<qm::FileEntry>& files)
{
    ASSERT_EQ(list.size(), files.size());
    QString path;
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        const qm::FileEntry& want = files[i];
        const qm::FileEntry got = list.at(i);
        EXPECT_EQ(got.path, want.path);
        EXPECT_EQ(got.bytes, want.bytes);
        EXPECT_EQ(std::bit_cast<quint64>(got.modified), std::bit_cast<quint64>(want.modified));
        EXPECT_EQ(std::bit_cast<quint64>(got.arrived), std::bit_cast<quint64>(want.arrived));
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.isPackage, want.isPackage);
        EXPECT_EQ(list.bytesAt(i), want.bytes);
        EXPECT_EQ(std::bit_cast<quint64>(list.modifiedAt(i)), std::bit_cast<quint64>(want.modified));
        EXPECT_EQ(std::bit_cast<quint64>(list.arrivedAt(i)), std::bit_cast<quint64>(want.arrived));
        EXPECT_EQ(std::bit_cast<quint64>(list.touchAt(i)), std::bit_cast<quint64>(want.touch()));
        EXPECT_EQ(list.kindAt(i), want.kind);
        EXPECT_EQ(list.isPackageAt(i), want.isPackage);
        list.pathInto(i, path);
        EXPECT_EQ(path, want.path);
        // The same file in one read of its row, as the index file's save goes through a list.
        path = QStringLiteral("left over from the file before");
        const qm::FileList::Figures figures = list.figuresInto(i, path);
        EXPECT_EQ(path, want.path);
        EXPECT_EQ(figures.bytes, want.bytes);
        EXPECT_EQ(std::bit_cast<quint64>(figures.modified), std::bit_cast<quint64>(want.modified));
        EXPECT_EQ(std::bit_cast<quint64>(figures.arrived), std::bit_cast<quint64>(want.arrived));
        ASSERT_NE(figures.kind, nullptr);
        EXPECT_EQ(*figures.kind, want.kind);
        EXPECT_EQ(figures.isPackage, want.isPackage);
    }
}

} // namespace qmtest
