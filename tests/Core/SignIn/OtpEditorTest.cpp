// The code field's editing: typing, overwriting, pasting, Backspace and where the focus may rest.
#include "Core/SignIn/OtpEditor.h"

#include <gtest/gtest.h>

using qm::OtpEditor;

// type() works out from the box's whole text what happened. Boxes count from 0, so box 2 of
// "12345678" holds 3: with "35" or "53" the box's own 3 is set aside and 5 takes its place, giving
// "12545678" and focus 3. More digits than that are a paste, which replaces the whole code from
// the first box on, whichever box received it. An emptied box removes its digit, and the later
// ones move up.
TEST(OtpEditor, TypingAndPastingIntoABox)
{
    struct Case {
        const char* what;
        QString code;
        int box;
        QString typed;   // the box's whole text after the keystroke or paste
        QString after;
        // After a digit the focus goes one box on, and after a paste to the first empty box, but
        // never beyond box 7, the last of eight.
        int focus;
    };
    // Folding to ASCII on entry means that the code kept and compared later has one spelling,
    // whatever keyboard or text it came from.
    const QString arabic = QStringLiteral("\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668");
    const Case cases[] = {
        {"a digit into the empty first box", "", 0, "4", "4", 1},
        {"a digit into the last box stays there", "1234567", 7, "8", "12345678", 7},
        {"a digit after the box's own (caret after it)", "12345678", 2, "35", "12545678", 3},
        {"a digit before the box's own (caret before it)", "12345678", 2, "53", "12545678", 3},
        {"over the same digit", "12345678", 2, "33", "12345678", 3},
        {"a selected digit overwritten", "12345678", 2, "9", "12945678", 3},
        {"a letter into an empty box", "12", 2, "a", "12", 2},
        {"a letter after a filled box's digit", "123", 1, "2a", "123", 2},
        {"the box's digit deleted: the rest closes up", "12345678", 2, "", "1245678", 2},
        {"a paste of 3 digits replaces the whole code", "12", 2, "345", "345", 3},
        {"a paste of 8 digits with a space", "", 0, "1234 5678", "12345678", 7},
        {"a paste of 8 digits with a dash", "", 3, "1234-5678", "12345678", 7},
        {"a paste of 12 digits keeps the first 8", "", 0, "123456789012", "12345678", 7},
        {"a paste among other text", "", 0, "12 34-56", "123456", 6},
        {"Arabic-Indic digits fold to ASCII", "", 0, arabic, "12345678", 7},
        {"a full-width digit folds to ASCII", "", 0, QStringLiteral("\uFF17"), "7", 1},
        {"one half is no digit", "1", 1, QStringLiteral("\u00BD"), "1", 1},
        {"a Roman numeral is no digit", "", 0, QStringLiteral("\u216B"), "", 0},
    };
    for (const Case& c : cases) {
        const OtpEditor::Edit edit = OtpEditor::type(c.code, 8, c.box, c.typed);
        EXPECT_EQ(edit.code, c.after) << c.what;
        EXPECT_EQ(edit.focus, c.focus) << c.what;
    }
}

// Backspace needs its own rule only in an empty box, where the text field has nothing to delete.
// "12345" fills boxes 0 to 4, so in box 5 it removes the 5 and moves to box 4. In a filled box the
// result is empty, and the deletion arrives through type() as an empty text instead.
TEST(OtpEditor, BackspaceInABox)
{
    struct Case {
        const char* what;
        QString code;
        int box;
        std::optional<OtpEditor::Edit> edit;   // none: the box's own text edit takes the key
    };
    const Case cases[] = {
        {"an empty box clears the one before and moves there", "12345", 5, OtpEditor::Edit{"1234", 4}},
        {"an empty first box takes nothing", "", 0, std::nullopt},
        {"a filled box deletes its own digit", "12345", 2, std::nullopt},
        {"a filled last box deletes its own digit", "12345678", 7, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OtpEditor::backspace(c.code, 8, c.box), c.edit) << c.what;
}

// The code has no gaps, so the first empty box has the index of the code's length, and the focus
// is the smaller of that and the box asked for. "12" asked for 6 gives 2, while asking for 1 gives
// 1. A full code has no empty box, and box 7 can be chosen.
TEST(OtpEditor, FocusNeverRestsPastTheFirstEmptyBox)
{
    struct Case {
        QString code;
        int asked;
        int focus;
    };
    const Case cases[] = {
        {"", 0, 0}, {"", 5, 0}, {"12", 6, 2}, {"12", 2, 2}, {"12", 1, 1},
        {"12345678", 7, 7}, {"12345678", 3, 3}, {"1234567", 7, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OtpEditor::focusFor(c.code, 8, c.asked), c.focus) << c.code.toStdString() << " asked " << c.asked;
}

// The list has as many entries as there are boxes, whatever the code's length: a short code is
// filled up with empty texts, and digits beyond the last box are dropped.
TEST(OtpEditor, BoxesShowTheCodesDigits)
{
    EXPECT_EQ(OtpEditor::entries("98", 4), QStringList({"9", "8", "", ""}));
    EXPECT_EQ(OtpEditor::entries("1234567890", 8), QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(OtpEditor::entries("", 3), QStringList({"", "", ""}));
}
