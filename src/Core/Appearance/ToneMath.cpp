/*
 * Converts 24-bit sRGB to OKLab and back, and changes how colourful a colour is without leaving
 * sRGB. A colour is decoded to linear light, moved in OKLab and encoded again. Both public
 * adjustments try the requested chroma first and, when that leaves the gamut, bisect toward a
 * chroma that fits. The functions share no state.
 */
#include "Core/Appearance/ToneMath.h"

#include "Core/Settings/AccentColors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm {

namespace {
// Slack for matrix rounding, so that pure white or a saturated primary does not count as outside;
// encoding clamps the small excess away.
constexpr double kTolerance = 0.0005;
}

// Channels 0 to 10 take the linear segment (10 / 255 = 0.039), 11 and up the power curve; 255
// gives 1.0.
double ToneMath::decode(int channel8)
{
    const double c = channel8 / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double ToneMath::encodeChannel(double linear)
{
    const double x = std::clamp(linear, 0.0, 1.0);
    return x <= 0.0031308 ? x * 12.92 : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

ToneMath::Lab ToneMath::oklab(quint32 hex)
{
    const double r = decode(int((hex >> 16) & 0xFF));
    const double g = decode(int((hex >> 8) & 0xFF));
    const double b = decode(int(hex & 0xFF));
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

ToneMath::Linear ToneMath::linearRGB(double L, double a, double b)
{
    const double l_ = L + 0.3963377774 * a + 0.2158037573 * b;
    const double m_ = L - 0.1055613458 * a - 0.0638541728 * b;
    const double s_ = L - 0.0894841775 * a - 1.2914855480 * b;
    const double l = l_ * l_ * l_;
    const double m = m_ * m_ * m_;
    const double s = s_ * s_ * s_;
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

bool ToneMath::inGamut(const Linear& c)
{
    auto ok = [](double v) { return v >= -kTolerance && v <= 1.0 + kTolerance; };
    return ok(c.r) && ok(c.g) && ok(c.b);
}

quint32 ToneMath::encode(const Linear& c)
{
    auto byte = [](double v) { return quint32(std::round(encodeChannel(v) * 255.0)) & 0xFFu; };
    return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

// Scaling a and b by the same k keeps their ratio, and so the hue. Only lightness is searched: 26
// halvings of 0...1 leave an interval of about 0.000000015.
std::optional<ToneMath::Linear> ToneMath::solve(const Lab& lab, double luminance, double k)
{
    const double a = k * lab.a;
    const double b = k * lab.b;
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 26; ++i) {
        const double mid = (lo + hi) / 2.0;
        const Linear c = linearRGB(mid, a, b);
        if (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b < luminance)
            lo = mid;
        else
            hi = mid;
    }
    const Linear result = linearRGB((lo + hi) / 2.0, a, b);
    if (!inGamut(result))
        return std::nullopt;
    return result;
}

// The top byte is masked off first, so an alpha value there is dropped. A negative factor counts
// as 0, which gives a grey of the same luminance.
quint32 ToneMath::chroma(quint32 hex, double factor)
{
    hex &= 0xFFFFFFu;
    if (factor == 1.0)
        return hex;
    factor = std::max(factor, 0.0);
    const Lab lab = oklab(hex);
    const double target = AccentColors::luminance(hex);
    if (const auto direct = solve(lab, target, factor))
        return encode(*direct);
    // The colour itself (factor 1) is the starting point known to fit. If factor 2 leaves the
    // gamut, 1.5 is tried next, then 1.25 or 1.75, and so on.
    double inside = 1.0, outside = factor;
    for (int i = 0; i < 18; ++i) {
        const double mid = (inside + outside) / 2.0;
        if (solve(lab, target, mid))
            inside = mid;
        else
            outside = mid;
    }
    if (const auto kept = solve(lab, target, inside))
        return encode(*kept);
    return hex;
}

quint32 ToneMath::hex(double l, double c, double h)
{
    c = std::max(c, 0.0);
    const double radians = h * std::numbers::pi / 180.0;
    const double ca = std::cos(radians), sa = std::sin(radians);
    const Linear direct = linearRGB(l, c * ca, c * sa);
    if (inGamut(direct))
        return encode(direct);
    // Chroma 0 is the grey of this lightness. For a lightness outside 0...1 even that does not
    // fit, so the chroma ends at 0 and encoding clamps to black or white.
    double inside = 0.0, outside = c;
    for (int i = 0; i < 20; ++i) {
        const double mid = (inside + outside) / 2.0;
        if (inGamut(linearRGB(l, mid * ca, mid * sa)))
            inside = mid;
        else
            outside = mid;
    }
    return encode(linearRGB(l, inside * ca, inside * sa));
}

} // namespace qm
