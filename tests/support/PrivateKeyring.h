#pragma once

// Tests that need the desktop keyring run inside a throwaway one: the test program starts itself
// again under `dbus-run-session` on a bus of the tests' own configuration (qmtest::privateBusConfig(),
// which starts no service of the machine's), with a GNOME Keyring unlocked on that private bus, once
// for each gtest filter; the children see QM_TEST_PRIVATE_BUS set (inPrivateKeyring()). The parent
// keeps its event loop running while it waits, so a server it started in-process goes on answering.
// A child that does not end within `timeout` is killed and counts as failed (exit code -1). Main
// thread.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>
#include <utility>

namespace qmtest {

bool inPrivateKeyring();
// dbus-run-session and gnome-keyring-daemon are on the PATH.
bool keyringToolsInstalled();
// The children's exit code (the first failing one ends the run) and their output.
std::pair<int, QByteArray> runInPrivateKeyring(const QStringList& filters, const QProcessEnvironment& extra = {},
                                               std::chrono::milliseconds timeout = std::chrono::minutes(10));

} // namespace qmtest
