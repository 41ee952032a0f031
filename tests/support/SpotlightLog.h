#pragma once

// The pieces the dashboard's spotlight lit, in order, from the log's making to the end of its scope.
// A piece stays lit for a moment only (a timer), and a loaded machine (the sanitizer build beside
// other work) can spend longer than that on one frame: tests ask whether a piece was lit, never
// whether it is lit at the moment they look. Main thread only.

#include "Core/DashboardGrid/DashboardJump.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace qmtest {

class SpotlightLog {
public:
    SpotlightLog()
    {
        // Every lighting pulses, also of the piece still lit from before (its name does not change).
        qm::DashboardSpotlight& light = qm::DashboardSpotlight::shared();
        QObject::connect(&light, &qm::DashboardSpotlight::pulseChanged, &m_context,
                         [this, &light] { m_lit.append(light.piece()); });
        QObject::connect(&light, &qm::DashboardSpotlight::pieceChanged, &m_context, [this, &light] {
            if (light.piece().isEmpty())
                m_lit.append(QString());
        });
    }
    SpotlightLog(const SpotlightLog&) = delete;
    SpotlightLog& operator=(const SpotlightLog&) = delete;

    bool lit(const QString& piece) const { return m_lit.contains(piece); }
    // Every change, in order (an empty name when the light went out), for a failure's message.
    std::string text() const { return m_lit.join(u',').toStdString(); }

private:
    QObject m_context;   // ends the connection with the log
    QStringList m_lit;
};

} // namespace qmtest
