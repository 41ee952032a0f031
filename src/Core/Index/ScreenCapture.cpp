#include "Core/Index/ScreenCapture.h"

#include <array>

namespace qm {

namespace {

bool startsWithAny(const QString& name, std::initializer_list<const char16_t*> prefixes)
{
    for (const char16_t* p : prefixes)
        if (name.startsWith(QStringView(p)))
            return true;
    return false;
}

} // namespace

std::optional<ScreenCapture::Kind> ScreenCapture::kind(QStringView name, QStringView fileKind)
{
    if (name.isEmpty() || (name[0] != u'C' && name[0] != u'S'))
        return std::nullopt;
    const bool video = fileKind == u"video";
    const bool image = fileKind == u"image";
    if (!video && !image)
        return std::nullopt;
    // Names compare under canonical equivalence: a decomposed a-umlaut still matches.
    const QString n = name.toString().normalized(QString::NormalizationForm_C);
    // The Linux desktops' own capture names stand beside the listed ones.
    if (video && startsWithAny(n, {u"Screen Recording ", u"Sk\u00e4rminspelning ", u"CleanShot ",
                                   u"Screencast from "}))
        return Kind::recording;
    if (image && startsWithAny(n, {u"Screen Shot ", u"Screenshot ", u"Sk\u00e4rmavbild ", u"CleanShot ",
                                   u"Screenshot from ", u"Screenshot_"}))
        return Kind::screenshot;
    return std::nullopt;
}

} // namespace qm
