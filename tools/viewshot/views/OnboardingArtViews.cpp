// The staged dashboard's pictures, cut from the program's own dashboard cards: the rig of thirteen
// cards over the top cards' fixture figures. With QM_ONBOARDING_ART_OUT naming a folder, the shown
// view is cut into that folder: per card its picture ("l-<card>.png"), for the cards whose chart is
// found its picture without the chart ("b-<card>.png"), the top bar ("topbar.png") and
// "charts-data.json" (each chart's place in its card, in the card's points). tools/onboarding-dashboard.sh
// runs it.

#include "DiskCardsFixture.h"
#include "ViewRegistry.h"

#include "Core/History/HistoryStore.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Time/DayIndex.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>

#include <cmath>

using qm::viewshot::View;

namespace {

// The items that draw each card's chart, by the cards' own names for them, and how the scene reveals
// them: a left-to-right wipe of their area, or row by row.
struct ArtChart {
    const char* card;
    QStringList items;
    bool rows;
};

const ArtChart kArtCharts[] = {
    {"growth", {QStringLiteral("storageGrowthChart")}, false},
    {"activity", {QStringLiteral("activityBars"), QStringLiteral("activityCurves")}, false},
    {"hourly", {QStringLiteral("hourlyChart"), QStringLiteral("hourlyMainBars"), QStringLiteral("hourlyBars")}, false},
    {"breakdown", {QStringLiteral("storageDonut")}, false},
    {"age", {QStringLiteral("ageRowBar")}, true},
};

// Ninety days of the startup disk's readings, its use climbing in steps with a clear-out in the
// middle: the growth card's curve, and the disk card's figures.
void onboardingArtHistory()
{
    qm::HistoryStore& history = qm::HistoryStore::shared();
    history.clear();
    const qint64 today = qm::DayIndex::index(QDateTime::currentDateTime());
    const qint64 capacity = 1'000'000'000'000;
    for (int i = 0; i < 90; ++i) {
        const qint64 day = today - 89 + i;
        const double wave = std::sin(i * 0.35) * 6e9 + std::sin(i * 0.11) * 14e9;
        const qint64 used = qint64(412e9 + i * 2.6e9 + wave - (i >= 52 ? 38e9 : 0));
        qm::HistoryStore::Reading reading;
        reading.volumeUsed = used;
        reading.volumeFree = capacity - used;
        reading.indexedBytes = used / 2;
        reading.indexedFiles = 180'000 + i * 400;
        history.record(reading, day, qm::DayIndex::referenceSeconds(qm::DayIndex::date(day)));
    }
}

void onboardingArtSettle(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Every item below `root` in the visual tree whose name starts with `prefix`.
QList<QQuickItem*> onboardingArtNamed(QQuickItem* root, const QString& prefix)
{
    QList<QQuickItem*> found;
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName().startsWith(prefix))
            found << child;
        found << onboardingArtNamed(child, prefix);
    }
    return found;
}

QList<QQuickItem*> onboardingArtFind(QQuickItem* root, const QStringList& names)
{
    QList<QQuickItem*> found;
    for (QQuickItem* child : root->childItems()) {
        if (child->isVisible() && names.contains(child->objectName()) && child->width() > 1 && child->height() > 1)
            found << child;
        found << onboardingArtFind(child, names);
    }
    return found;
}

void onboardingArtCut(QQuickWindow* window)
{
    const QString out = qEnvironmentVariable("QM_ONBOARDING_ART_OUT");
    if (out.isEmpty())
        return;
    QDir().mkpath(out);
    onboardingArtSettle(1500);
    const double ratio = window->effectiveDevicePixelRatio();
    const auto pixels = [ratio](QQuickItem* item) {
        return QRectF(item->mapToScene(QPointF(0, 0)) * ratio, item->size() * ratio).toAlignedRect();
    };
    QQuickItem* root = window->contentItem();
    const QImage whole = window->grabWindow();
    QJsonObject charts;
    for (QQuickItem* card : onboardingArtNamed(root, QStringLiteral("art_"))) {
        if (card->objectName() == QLatin1String("art_topbar")) {
            whole.copy(pixels(card)).save(out + QStringLiteral("/topbar.png"));
            continue;
        }
        const QString name = card->objectName().mid(4);
        whole.copy(pixels(card)).save(out + QStringLiteral("/l-%1.png").arg(name));
        for (const ArtChart& chart : kArtCharts) {
            if (name != QLatin1String(chart.card))
                continue;
            const QList<QQuickItem*> marks = onboardingArtFind(card, chart.items);
            if (marks.isEmpty())
                continue;
            QJsonObject data{{QStringLiteral("W"), card->width()}, {QStringLiteral("H"), card->height()}};
            QRectF area;
            QJsonArray rows;
            double th = 0, tx0 = 1e9;
            for (QQuickItem* mark : marks) {
                const QRectF r = mark->mapRectToItem(card, QRectF(0, 0, mark->width(), mark->height()));
                area = area.united(r);
                rows.append(QJsonObject{{QStringLiteral("yc"), r.center().y()}, {QStringLiteral("end"), r.right()}});
                th = std::max(th, r.height() / 2);
                tx0 = std::min(tx0, r.left());
            }
            if (chart.rows) {
                data[QStringLiteral("rows")] = rows;
                data[QStringLiteral("TH")] = th;
                data[QStringLiteral("TX0")] = tx0;
            } else {
                data[QStringLiteral("area")] = QJsonObject{{QStringLiteral("x0"), area.left()}, {QStringLiteral("y0"), area.top()},
                                                           {QStringLiteral("x1"), area.right()}, {QStringLiteral("y1"), area.bottom()}};
            }
            charts[name] = data;
            for (QQuickItem* mark : marks)
                mark->setOpacity(0);
            onboardingArtSettle(300);
            window->grabWindow().copy(pixels(card)).save(out + QStringLiteral("/b-%1.png").arg(name));
            for (QQuickItem* mark : marks)
                mark->setOpacity(1);
        }
    }
    QFile file(out + QStringLiteral("/charts-data.json"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(charts).toJson(QJsonDocument::Indented));
}

} // namespace

QM_VIEWSHOT_VIEW(onboardingdashboardart,
                 {.name = "onboarding.dashboardart",
                  .description = "The program's dashboard cards on the staged dashboard's rig, over the top cards' "
                                 "fixture figures: the pictures the accent page's scene is cut from",
                  .source = "qrc:/viewshot/views/OnboardingDashboardArtFixture.qml",
                  .size = {660, 1888},
                  .setup = [](qm::viewshot::Fixture& f) {
                      onboardingArtHistory();
                      qm::viewshot::diskCardsFixtureIndex(f.folder, true, qm::DashRange::month,
                                                          std::pair<qint64, qint64>(1'000'000'000'000, 401'000'000'000));
                  },
                  .shown = onboardingArtCut,
                  .settleMs = 600})
