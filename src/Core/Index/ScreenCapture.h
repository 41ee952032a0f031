#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace qm {

// Tells screen recordings and screenshots by their file name and kind.
class ScreenCapture {
public:
    enum class Kind { recording, screenshot };

    // `fileKind` is a file kind's raw value ("video", "image", ...); any other text is no capture.
    static std::optional<Kind> kind(QStringView name, QStringView fileKind);
};

} // namespace qm
