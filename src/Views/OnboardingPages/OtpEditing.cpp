/*
 * Passes each call straight to OtpEditor and turns its edits into maps that QML can read.
 */
#include "OtpEditing.h"

#include "Core/SignIn/OtpEditor.h"

namespace qm {

namespace {

// These keys are what QML reads by name; a renamed one would read as undefined there without
// failing here.
QVariantMap otpEditMap(const OtpEditor::Edit& edit)
{
    return {{QStringLiteral("code"), edit.code}, {QStringLiteral("focus"), edit.focus}};
}

} // namespace

QStringList OtpEditing::entries(const QString& code, int length) const
{
    return OtpEditor::entries(code, length);
}

QVariantMap OtpEditing::type(const QString& code, int length, int box, const QString& typed) const
{
    return otpEditMap(OtpEditor::type(code, length, box, typed));
}

QVariantMap OtpEditing::backspace(const QString& code, int length, int box) const
{
    // No edit becomes an empty map, so callers must check before reading the code from it.
    const auto edit = OtpEditor::backspace(code, length, box);
    return edit ? otpEditMap(*edit) : QVariantMap();
}

int OtpEditing::focusFor(const QString& code, int length, int box) const
{
    return OtpEditor::focusFor(code, length, box);
}

} // namespace qm

#include "moc_OtpEditing.cpp"
