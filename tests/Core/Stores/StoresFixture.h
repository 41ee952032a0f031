#pragma once

// A private user-defaults file per test, a prompter that answers from a script, and fakes of the
// services the shelf store asks of the rest of the program.

#include "Core/Stores/ControlPanelStore.h"
#include "Core/Stores/StorePrompter.h"
#include "Platform/Defaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <deque>
#include <memory>
#include <ostream>

#include "support/QtPrinters.h"

// Answers every request with the next scripted answer (Cancel when the script is empty), and keeps
// the requests it saw.
class ScriptedPrompter : public qm::StorePrompter {
public:
    void ask(const qm::PromptRequest& request, std::function<void(const qm::PromptAnswer&)> answer) override
    {
        requests.append(request);
        qm::PromptAnswer next{1, false, {}};
        if (!script.empty()) {
            next = script.front();
            script.pop_front();
        }
        answer(next);
    }
    std::deque<qm::PromptAnswer> script;
    QList<qm::PromptRequest> requests;
};

class DefaultsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = qmtest::makeTempDir(QStringLiteral("stores"));
        m_defaults = std::make_unique<qm::Defaults>(m_dir + QStringLiteral("/defaults.plist"));
    }
    qm::Defaults& defaults() { return *m_defaults; }
    const QString& dir() const { return m_dir; }
    // Drops the defaults object and reads the file again, as a relaunch would.
    void reopenDefaults() { m_defaults = std::make_unique<qm::Defaults>(m_dir + QStringLiteral("/defaults.plist")); }

    // A file of `bytes` at `relative` inside the test folder; returns its path.
    QString makeFile(const QString& relative, const QByteArray& bytes = "x")
    {
        const QString path = m_dir + QLatin1Char('/') + relative;
        EXPECT_TRUE(qmtest::writeFile(path, bytes));
        return path;
    }

private:
    QString m_dir;
    std::unique_ptr<qm::Defaults> m_defaults;
};
