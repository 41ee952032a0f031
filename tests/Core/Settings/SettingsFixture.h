/*
 * SetUp puts a new store behind the process-wide settings object before any recording starts, and
 * TearDown takes the recording down first and the store away last. The notification observer and
 * the signal connections are registered against one context object, which marks how long the
 * recording lives. Test bodies change a setting through settings(), then read `posted` for the
 * keys and `calls` for the signals seen so far.
 */
#pragma once

// A settings object over a fresh, private user-defaults file, with every change told to the owners
// (SettingsChanges) counted and every "QVR.settings.didChange" recorded.

#include "Core/Settings/AppSettings.h"
#include "Core/Settings/SettingsChanges.h"
#include "Platform/Defaults.h"
#include "Platform/NotificationCenter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QObject>
#include <QStringList>

#include <memory>
#include <ostream>

// Readable failure messages for Qt's texts.
#include "support/QtPrinters.h"

// Counts emissions of one signal (a stand-in for QSignalSpy, which lives in QtTest).
class SignalCounter {
public:
    template <typename Object, typename Signal>
    SignalCounter(Object* object, Signal signal)
    {
        m_connection = QObject::connect(object, signal, [this] { ++m_count; });
    }
    // The connection is made without a context object and its lambda holds `this`, so it has to be
    // cut here; a sender that outlives the counter would otherwise write into a dead object.
    ~SignalCounter() { QObject::disconnect(m_connection); }
    int count() const { return m_count; }

private:
    QMetaObject::Connection m_connection;
    int m_count = 0;
};

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = qmtest::makeTempDir(QStringLiteral("settings")) + QStringLiteral("/defaults.plist");
        m_store = std::make_unique<qm::Defaults>(m_path);
        // The settings object gets a bare pointer while the fixture keeps ownership, so m_store
        // must stay alive for as long as the shared settings use it.
        qm::AppSettings::resetShared(m_store.get());
        m_context = std::make_unique<QObject>();
        qm::NotificationCenter::shared().addObserver(
            qm::AppSettings::didChangeNotification, m_context.get(),
            [this](const qm::Notification& n) { posted.append(n.userInfo.value(QStringLiteral("key")).toString()); });
        countHooks();
    }

    void TearDown() override
    {
        m_context.reset();
        // Runs while m_store still exists, because members are destroyed only after TearDown; the
        // shared settings are thus never left holding a dangling store.
        qm::AppSettings::resetShared(nullptr);
    }

    qm::Defaults& store() { return *m_store; }
    qm::AppSettings& settings() { return qm::AppSettings::shared(); }

    // Drops the settings object; the next settings() loads again from the same store.
    void reload() { qm::AppSettings::resetShared(m_store.get()); }

    // SettingsChanges is shared beyond a single test, so the connections are tied to the context:
    // Qt drops them when it is destroyed, and a later test does not count into this fixture.
    void countHooks()
    {
        using C = qm::SettingsChanges;
        C& c = C::shared();
        QObject* context = m_context.get();
        QObject::connect(&c, &C::folderWatchChanged, context, [this] { ++calls["folderWatch"]; });
        // One signal feeds two counters, chosen by its argument: an emission with true raises
        // "menuBarOn" and leaves "menuBarOff" alone.
        QObject::connect(&c, &C::menuBarApplied, context, [this](bool on) { ++calls[on ? "menuBarOn" : "menuBarOff"]; });
        QObject::connect(&c, &C::indexRulesChanged, context, [this] { ++calls["rules"]; });
        QObject::connect(&c, &C::indexDerivedInputsChanged, context, [this] { ++calls["rebuild"]; });
        QObject::connect(&c, &C::indexedVolumesChanged, context, [this] { ++calls["roots"]; });
        QObject::connect(&c, &C::thumbnailDiskUnwanted, context, [this] { ++calls["emptyDisk"]; });
        QObject::connect(&c, &C::lowSpaceChanged, context, [this] { ++calls["lowSpace"]; });
    }

    QStringList posted;
    QMap<QString, int> calls;

private:
    QString m_path;
    std::unique_ptr<qm::Defaults> m_store;
    std::unique_ptr<QObject> m_context;
};
