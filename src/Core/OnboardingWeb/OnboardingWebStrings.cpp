/*
 * Holds the onboarding page's English texts in one array and serves them in two forms: the bare
 * keys in array order, and a hash from each key to its translation. Both forms walk the same
 * array, so a text added there reaches both. The array holds plain UTF-8 literals and translation
 * happens only when the hash is built, so the array itself does not depend on the interface
 * language.
 */
#include "Core/OnboardingWeb/OnboardingWebStrings.h"

#include <QCoreApplication>

namespace qm {

namespace {

// Marks the keys for the translation tools; they are looked up by value at run time.
#define QM_PAGE_TEXT(text) QT_TRANSLATE_NOOP("OnboardingWebStrings", text)

// The literal is the key, so its exact bytes matter: a changed dash, apostrophe or line feed makes
// a new key, and translations filed under the old wording no longer match. "You’re" has a curly
// apostrophe and "You're signed in." a straight one; "files uploaded\nto anyone, ever" and the
// same words on one line are two separate entries. Adjacent literals inside one macro call join
// into a single key.
const char* const kOnboardingPageTexts[] = {
    // The welcome page.
    QM_PAGE_TEXT("Welcome"),
    QM_PAGE_TEXT("Language"),
    QM_PAGE_TEXT("Every file on this computer, in a window that tells the truth. A minute to set it up — and it is yours."),
    QM_PAGE_TEXT("dashboard cards,\nyour order"),
    QM_PAGE_TEXT("batch-rename steps,\nshown before they run"),
    QM_PAGE_TEXT("tempo analysis\nper track"),
    QM_PAGE_TEXT("files uploaded\nto anyone, ever"),
    QM_PAGE_TEXT("Quillmoor — Dashboard"),
    QM_PAGE_TEXT("Index is current"),
    QM_PAGE_TEXT("Kept fresh by file-system events"),
    QM_PAGE_TEXT("Find duplicates"),
    QM_PAGE_TEXT("Three passes, nothing deleted"),
    QM_PAGE_TEXT("files uploaded to anyone, ever"),
    // Privacy.
    QM_PAGE_TEXT("Privacy"),
    QM_PAGE_TEXT("Your files never leave this computer. Quillmoor goes online only to check for updates and, "
                 "if you sign in, to sync your settings. Nothing watches how you use it."),
    QM_PAGE_TEXT("An account is optional — and small"),
    QM_PAGE_TEXT("An email and a one-time code, no password. Only preferences follow you: theme, accent, density, "
                 "dashboard cards. Paths, the index, history and collections stay here."),
    QM_PAGE_TEXT("It says what it wasn’t allowed to read"),
    QM_PAGE_TEXT("Refuse access to a folder and the storage view lists it, rather than quietly leaving it out of the totals."),
    QM_PAGE_TEXT("Built to stand still"),
    QM_PAGE_TEXT("0 % CPU at rest, measured in folders holding tens of thousands of files. Metadata and tempo are "
                 "read only for the rows you can see."),
    // Personalize, account, ready.
    QM_PAGE_TEXT("Personalize"),
    QM_PAGE_TEXT("Pick an accent. The whole app wears it — the dashboard, the buttons, even this room."),
    QM_PAGE_TEXT("Account"),
    QM_PAGE_TEXT("Sign in to sync your Quillmoor settings across your computers."),
    QM_PAGE_TEXT("Your files stay on this computer. Only your Quillmoor settings are synced."),
    QM_PAGE_TEXT("Ready"),
    QM_PAGE_TEXT("A short tour of the app starts you off — skip it any time."),
    QM_PAGE_TEXT("Start using Quillmoor"),
    QM_PAGE_TEXT("Scroll to continue"),
    // Headings, word by word.
    QM_PAGE_TEXT("Welcome to"),
    QM_PAGE_TEXT("Quillmoor."),
    QM_PAGE_TEXT("Nothing,"),
    QM_PAGE_TEXT("unless you ask it to."),
    QM_PAGE_TEXT("Make it"),
    QM_PAGE_TEXT("yours."),
    QM_PAGE_TEXT("Keep your"),
    QM_PAGE_TEXT("settings"),
    QM_PAGE_TEXT("in sync."),
    QM_PAGE_TEXT("You’re"),
    QM_PAGE_TEXT("all set."),
    // Controls.
    QM_PAGE_TEXT("%lld identical copies · %@ each"),
    QM_PAGE_TEXT("Back"),
    QM_PAGE_TEXT("The dashboard"),
    QM_PAGE_TEXT("Gradient"),
    QM_PAGE_TEXT("Solid"),
    QM_PAGE_TEXT("Get started"),
    QM_PAGE_TEXT("Continue"),
    QM_PAGE_TEXT("Continue without account"),
    QM_PAGE_TEXT("Next"),
    // Sign-in.
    QM_PAGE_TEXT("Accounts are not available in this build."),
    QM_PAGE_TEXT("You're signed in."),
    QM_PAGE_TEXT("Your settings will now sync across your computers."),
    QM_PAGE_TEXT("Email"),
    QM_PAGE_TEXT("Check your email"),
    QM_PAGE_TEXT("Enter the code sent to %@."),
    QM_PAGE_TEXT("Use a Different Email"),
    QM_PAGE_TEXT("Digit %lld of %lld"),
    QM_PAGE_TEXT("Code"),
    QM_PAGE_TEXT("Sign In"),
    QM_PAGE_TEXT("you@example.com"),
    QM_PAGE_TEXT("Send Code"),
    QM_PAGE_TEXT("It arrives by email — no password."),
    // Accent names.
    QM_PAGE_TEXT("Aurora"),
    QM_PAGE_TEXT("Ocean"),
    QM_PAGE_TEXT("Ember"),
    QM_PAGE_TEXT("Forest"),
    QM_PAGE_TEXT("Slate"),
    QM_PAGE_TEXT("Lagoon"),
    QM_PAGE_TEXT("Red"),
    QM_PAGE_TEXT("Orange"),
    QM_PAGE_TEXT("Green"),
    QM_PAGE_TEXT("Blue"),
    QM_PAGE_TEXT("Purple"),
    QM_PAGE_TEXT("Graphite"),
};

#undef QM_PAGE_TEXT

} // namespace

const QStringList& OnboardingWebStrings::keys()
{
    // Built on the first call and shared by reference afterwards, which is sound because the keys
    // do not change with the language. Initialisation of a local static is thread-safe.
    static const QStringList list = [] {
        QStringList out;
        // The literals hold characters outside ASCII, such as dashes and curly quotes, so they are
        // decoded as UTF-8 here and in table() alike; otherwise the two would disagree on the
        // keys.
        for (const char* text : kOnboardingPageTexts)
            out.append(QString::fromUtf8(text));
        return out;
    }();
    return list;
}

QHash<QString, QString> OnboardingWebStrings::table()
{
    // Not cached, unlike the key list: a kept hash would go on showing the old language after the
    // translators change.
    QHash<QString, QString> out;
    // The context must equal the one in QM_PAGE_TEXT, or the lookup finds nothing and every text
    // stays English. Without a translation, "Back" maps to "Back".
    for (const char* text : kOnboardingPageTexts)
        out.insert(QString::fromUtf8(text), QCoreApplication::translate("OnboardingWebStrings", text));
    return out;
}

} // namespace qm
