#pragma once

// What the dashboard cards' art shows of the selected volume: the "Worth a look" plates' arts with
// their titles and figures, the age card's fresh share and bytes per age range, the projects for the
// star field, the last thirty days for the day timeline, the version families' chain lengths and the
// largest folders' shares.
// Read from the published dashboard snapshot whenever the index publishes a new one. Main thread;
// an empty snapshot gives empty lists and zero shares.

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

struct DashboardSnapshot;

class CardArtModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{mini, payload, strength, title, figure}] in the plates' display order.
    Q_PROPERTY(QVariantList healthPlates READ healthPlates NOTIFY changed)
    Q_PROPERTY(double fresh READ fresh NOTIFY changed)
    Q_PROPERTY(QList<double> ageBytes READ ageBytes NOTIFY changed)
    // [{id, name, sizeText, ageText, ageDays, bytes}] for the star field.
    Q_PROPERTY(QVariantList projects READ projects NOTIFY changed)
    Q_PROPERTY(QList<double> dayFiles READ dayFiles NOTIFY changed)
    Q_PROPERTY(QList<double> dayBytes READ dayBytes NOTIFY changed)
    Q_PROPERTY(QList<int> versionChains READ versionChains NOTIFY changed)
    // The largest top folders' shares of the volume's indexed bytes (at most four), for the discs.
    Q_PROPERTY(QList<double> folderShares READ folderShares NOTIFY changed)

public:
    explicit CardArtModel(QObject* parent = nullptr);

    QVariantList healthPlates() const { return m_health; }
    double fresh() const { return m_fresh; }
    QList<double> ageBytes() const { return m_ageBytes; }
    QVariantList projects() const { return m_projects; }
    QList<double> dayFiles() const { return m_dayFiles; }
    QList<double> dayBytes() const { return m_dayBytes; }
    QList<int> versionChains() const { return m_chains; }
    QList<double> folderShares() const { return m_folders; }

    // Takes the figures of `snapshot` (the index's own on construction and on each publication).
    void take(const DashboardSnapshot& snapshot);

Q_SIGNALS:
    void changed();

private:
    QVariantList m_health;
    double m_fresh = 0;
    QList<double> m_ageBytes;
    QVariantList m_projects;
    QList<double> m_dayFiles, m_dayBytes;
    QList<int> m_chains;
    QList<double> m_folders;
};

} // namespace qm
