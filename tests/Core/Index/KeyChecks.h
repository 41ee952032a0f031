#pragma once

// What the key tests check of a table read back from the index file: that the names its records list
// share their subfolders' keys' characters.

#include "Core/Index/IndexRecords.h"

#include <gtest/gtest.h>

namespace qmtest {

// Every name a record lists among its subfolders has a record of its own, and the name is the end
// of that record's key: the key's very characters, not a copy of them.
inline void expectNamesAreTheEndsOfTheirKeys(const qm::DirectoryRecords& loaded)
{
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it) {
        const QString parent = it.key() == u"/" ? QString() : it.key();
        for (const QString& name : it->subfolders) {
            const auto child = loaded.constFind(parent + u'/' + name);
            ASSERT_NE(child, loaded.cend()) << qPrintable(name);
            EXPECT_EQ(name.constData(), child.key().constData() + child.key().size() - name.size())
                << qPrintable(child.key());
        }
    }
}

} // namespace qmtest
