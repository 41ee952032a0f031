#pragma once

// The duplicates card's scan field as the benches time it: one frame at 1200 x 700 points at pixel
// ratio 2 for each of 60 live moments 0.1 s apart, of one stage, on the raster painter, with the pages'
// pictures kept and drawn afresh. Header-only:
// the benches that use it link the views.

#include "Core/DuplicateCard/ScanFieldLayout.h"
#include "Core/Tiles/DashboardLight.h"
#include "Dashboard/ScanFieldPainter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <ctime>
#include <vector>

namespace qmbench {

struct ScanFieldTimes {
    std::vector<double> kept;     // the pages' pictures kept, as the card draws its frames
    std::vector<double> afresh;   // every page drawn afresh
    std::vector<double> keptProcess; // the kept way in the whole process's CPU time (the painter's helper threads too)
};

// CPU milliseconds of this thread per frame (steadier than wall time on a shared machine), the two
// ways taking turns at each moment (`afresh` false: the kept way alone).
inline ScanFieldTimes scanFieldFrameTimes(int stage, bool afresh = true)
{
    const qm::DashboardLight light = qm::DashboardLight::resolve(qm::AccentChoice::purple, 10, false);
    const QSizeF size(1200, 700);
    QImage image((size * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    qm::ScanField::layout(size); // the cached layout, as every live frame finds it
    qm::ScanField::Confirmations confirmations;
    qm::ScanFieldPainter::Pages pages;
    const auto cpuMs = [](clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
        timespec t{};
        clock_gettime(clock, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    ScanFieldTimes times;
    for (int i = 0; i < 60; ++i) {
        qm::ScanFieldFrame frame;
        frame.age = 0.1 * i;
        frame.stageAge = 0.1 * i;
        frame.stage = qm::DuplicateProgress::Stage(stage);
        frame.fraction = i / 59.0;
        frame.confirmations = &confirmations;
        for (qm::ScanFieldPainter::Pages* kept : {&pages, static_cast<qm::ScanFieldPainter::Pages*>(nullptr)}) {
            if (!kept && !afresh)
                continue;
            image.fill(Qt::transparent);
            const double start = cpuMs(), processStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
            QPainter p(&image);
            qm::ScanFieldPainter::draw(p, size, frame, light, kept);
            p.end();
            (kept ? times.kept : times.afresh).push_back(cpuMs() - start);
            if (kept)
                times.keptProcess.push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processStart);
        }
    }
    return times;
}

// The kept frames of one stage at the moments `at` (of the 60 above), drawn in turn from the first.
inline std::vector<QImage> scanFieldFrames(int stage, std::vector<int> at)
{
    const qm::DashboardLight light = qm::DashboardLight::resolve(qm::AccentChoice::purple, 10, false);
    const QSizeF size(1200, 700);
    QImage image((size * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    qm::ScanField::Confirmations confirmations;
    qm::ScanFieldPainter::Pages pages;
    std::vector<QImage> out;
    for (int i = 0; i < 60; ++i) {
        qm::ScanFieldFrame frame;
        frame.age = frame.stageAge = 0.1 * i;
        frame.stage = qm::DuplicateProgress::Stage(stage);
        frame.fraction = i / 59.0;
        frame.confirmations = &confirmations;
        image.fill(Qt::transparent);
        QPainter p(&image);
        qm::ScanFieldPainter::draw(p, size, frame, light, &pages);
        p.end();
        if (std::find(at.begin(), at.end(), i) != at.end())
            out.push_back(image.copy());
    }
    return out;
}

} // namespace qmbench
