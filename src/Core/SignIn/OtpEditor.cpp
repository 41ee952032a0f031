#include "Core/SignIn/OtpEditor.h"

#include "Core/Account/Account.h"

#include <algorithm>

namespace qm {

namespace {

QString otpJoined(const QStringList& entries)
{
    QString code;
    for (const QString& entry : entries)
        code += entry;
    return code;
}

} // namespace

QString OtpEditor::digits(const QString& text)
{
    return Account::codeDigits(text);
}

QStringList OtpEditor::entries(const QString& code, int length)
{
    const QString d = digits(code);
    QStringList out;
    for (int i = 0; i < std::max(length, 1); ++i)
        out << (i < d.size() ? QString(d.at(i)) : QString());
    return out;
}

int OtpEditor::focusFor(const QString& code, int length, int box)
{
    const int last = std::max(length, 1) - 1;
    const int filled = int(std::min<qsizetype>(digits(code).size(), last));
    return std::clamp(std::min(box, filled), 0, last);
}

OtpEditor::Edit OtpEditor::type(const QString& code, int length, int box, const QString& typed)
{
    length = std::max(length, 1);
    box = std::clamp(box, 0, length - 1);
    QStringList boxes = entries(code, length);
    const QString old = boxes.at(box);
    QString f = digits(typed);
    if (f.size() == 2 && !old.isEmpty()) {
        // A digit typed beside the one already there: keep the new one, on whichever side it went.
        const qsizetype at = f.indexOf(old);
        f = at >= 0 ? f.remove(at, 1) : f.right(1);
    }
    if (f.size() <= 1) {
        boxes[box] = f;
        const QString next = otpJoined(boxes);
        const int wanted = f.isEmpty() || box >= length - 1 ? box : box + 1;
        return {next, focusFor(next, length, wanted)};
    }
    const QString next = f.left(length);
    return {next, focusFor(next, length, int(std::min<qsizetype>(length - 1, f.size())))};
}

std::optional<OtpEditor::Edit> OtpEditor::backspace(const QString& code, int length, int box)
{
    length = std::max(length, 1);
    if (box <= 0 || box >= length)
        return std::nullopt;
    QStringList boxes = entries(code, length);
    if (!boxes.at(box).isEmpty())
        return std::nullopt;
    boxes[box - 1].clear();
    const QString next = otpJoined(boxes);
    return Edit{next, focusFor(next, length, box - 1)};
}

} // namespace qm
