#include "Platform/Defaults.h"
#include "Platform/PropertyList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace qm;

TEST(Defaults, ValuesPersistAcrossInstancesWithTheirKinds)
{
    const QString path = qmtest::makeTempDir() + QStringLiteral("/defaults.plist");
    {
        Defaults store(path);
        store.setValue(QStringLiteral("QVR.flag"), true);
        store.setValue(QStringLiteral("QVR.count"), 42);
        store.setValue(QStringLiteral("QVR.width"), 286.5);
        store.setValue(QStringLiteral("QVR.name"), QStringLiteral("blue"));
        store.setValue(QStringLiteral("QVR.list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        store.setValue(QStringLiteral("QVR.gone"), 1);
        store.remove(QStringLiteral("QVR.gone"));
    }
    Defaults store(path);
    EXPECT_FALSE(store.loadFailed());
    EXPECT_EQ(store.boolValue(QStringLiteral("QVR.flag")), true);
    EXPECT_EQ(store.integerValue(QStringLiteral("QVR.count")), 42);
    EXPECT_EQ(store.realValue(QStringLiteral("QVR.count")), 42.0);
    EXPECT_EQ(store.realValue(QStringLiteral("QVR.width")), 286.5);
    EXPECT_EQ(store.stringValue(QStringLiteral("QVR.name")), QStringLiteral("blue"));
    EXPECT_EQ(store.stringListValue(QStringLiteral("QVR.list")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(store.contains(QStringLiteral("QVR.gone")));
    EXPECT_EQ(store.keys().size(), 5);
}
