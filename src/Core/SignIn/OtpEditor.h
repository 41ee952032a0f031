#pragma once

// The one-time code field's editing rules, apart from any view: a row of `length` one-digit boxes
// over the owner's code text. The code holds decimal digits only (any script's, folded to 0-9), packed
// from the first box and never longer than the boxes; every edit of a box gives the new code and the
// box that takes the focus next, and the focus never rests past the first empty box.
//
// Pure functions over values: any thread, nothing fails (text that holds no digit changes nothing).

#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

class OtpEditor {
public:
    struct Edit {
        QString code;
        int focus = 0;
        bool operator==(const Edit&) const = default;
    };

    // The decimal digits of `text` in order, as ASCII; "½", letters and spaces dropped.
    static QString digits(const QString& text);
    // What each of the `length` boxes shows: the code's digits one per box, then empty boxes.
    static QStringList entries(const QString& code, int length);

    // The box `box` now holds `typed` (its whole text after a keystroke or a paste). One new digit
    // next to the box's old one replaces it; one digit or none sets the box (gaps close up) and a
    // digit moves the focus on; two or more (a paste) replace the whole code with their first
    // `length` digits, whatever box took them.
    static Edit type(const QString& code, int length, int box, const QString& typed);

    // Backspace in `box`: an empty box after the first clears the box before it and moves there.
    // None when the box holds a digit or is the first: the box's own text edit deletes it then.
    static std::optional<Edit> backspace(const QString& code, int length, int box);

    // The box that takes the focus when `box` asks for it: the box itself when it holds a digit or is
    // the first empty one, else the first empty one.
    static int focusFor(const QString& code, int length, int box);
};

} // namespace qm
