/*
 * Keeps the user's interface language choice and reduces language tags to the codes the program
 * knows. The table in all() is the authority: stored choices and system languages both pass
 * through lookup(), which drops a region suffix. choose() writes the preference and chosen() reads
 * and checks it. applyAtStart() turns the choice into the default locale and a translator, so it
 * has to run before any text that should appear in that language is translated.
 */
#include "App/AppLanguage.h"

#include "Platform/Defaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QTranslator>

namespace qm {

namespace {
// Expects capital ASCII letters ended by a zero. "GB" has offsets 6 and 1, giving U+1F1EC and
// U+1F1E7; each needs a surrogate pair, so the result is four QChars long.
QString regionFlag(const char* region)
{
    // Regional indicator symbols start at U+1F1E6 for "A".
    QString text;
    for (const char* c = region; *c; ++c)
        text += QString::fromUcs4(std::u32string(1, char32_t(0x1F1E6 + (*c - 'A'))).c_str(), 1);
    return text;
}

// A separator must follow the code, so "pt-BR" matches "pt" but "pta" does not. "pt_BR" matches
// only when the caller allows underscores.
bool matches(const QString& code, const QString& language, bool underscore)
{
    return language == code || language.startsWith(code + QLatin1Char('-'))
        || (underscore && language.startsWith(code + QLatin1Char('_')));
}

// Returns the table's code rather than the input: "de-AT" gives "de". Chinese needs its script in
// the tag, so "zh-Hans-CN" gives "zh-Hans" while "zh-CN" gives none.
std::optional<QString> lookup(const QString& language, bool underscore)
{
    for (const auto& row : AppLanguage::all())
        if (matches(row.code, language, underscore))
            return row.code;
    return std::nullopt;
}
} // namespace

const std::vector<AppLanguage::Language>& AppLanguage::all()
{
    // Built on the first call and kept until exit, so references to the table and its rows stay
    // valid.
    static const std::vector<Language> table = [] {
        const auto row = [](const char* code, const char* name, const char* region) {
            return Language{QString::fromLatin1(code), QString::fromUtf8(name), regionFlag(region)};
        };
        return std::vector<Language>{
            row("en", "English", "GB"),           row("sv", "Svenska", "SE"),
            row("de", "Deutsch", "DE"),           row("es", "Español", "ES"),
            row("fr", "Français", "FR"),          row("it", "Italiano", "IT"),
            row("pt", "Português", "BR"),         row("nl", "Nederlands", "NL"),
            row("pl", "Polski", "PL"),            row("ro", "Română", "RO"),
            row("ru", "Русский", "RU"),           row("uk", "Українська", "UA"),
            row("tr", "Türkçe", "TR"),            row("ar", "العربية", "SA"),
            row("fa", "فارسی", "IR"),             row("ur", "اردو", "PK"),
            row("hi", "हिन्दी", "IN"),              row("bn", "বাংলা", "BD"),
            row("mr", "मराठी", "IN"),              row("gu", "ગુજરાતી", "IN"),
            row("pa", "ਪੰਜਾਬੀ", "IN"),              row("ta", "தமிழ்", "IN"),
            row("te", "తెలుగు", "IN"),             row("zh-Hans", "简体中文", "CN"),
            row("ja", "日本語", "JP"),            row("ko", "한국어", "KR"),
            row("vi", "Tiếng Việt", "VN"),        row("th", "ไทย", "TH"),
            row("id", "Bahasa Indonesia", "ID"),  row("ms", "Bahasa Melayu", "MY"),
            row("fil", "Filipino", "PH"),         row("sw", "Kiswahili", "KE"),
        };
    }();
    return table;
}

const QString& AppLanguage::preferenceKey()
{
    static const QString key = QStringLiteral("AppleLanguages");
    return key;
}

QString AppLanguage::flag(const QString& code)
{
    // This map is separate from all(): a language added to the table needs an entry here too, or
    // flag() shows the globe for it.
    static const QHash<QString, const char*> regions = {
        {"en", "GB"}, {"sv", "SE"}, {"de", "DE"}, {"es", "ES"}, {"fr", "FR"}, {"it", "IT"}, {"pt", "PT"}, {"nl", "NL"},
        {"pl", "PL"}, {"ro", "RO"}, {"ru", "RU"}, {"uk", "UA"}, {"tr", "TR"}, {"ar", "SA"}, {"fa", "IR"}, {"ur", "PK"},
        {"hi", "IN"}, {"bn", "BD"}, {"mr", "IN"}, {"gu", "IN"}, {"pa", "IN"}, {"ta", "IN"}, {"te", "IN"}, {"zh-Hans", "CN"},
        {"ja", "JP"}, {"ko", "KR"}, {"vi", "VN"}, {"th", "TH"}, {"id", "ID"}, {"ms", "MY"}, {"fil", "PH"}, {"sw", "KE"},
    };
    const auto found = regions.constFind(code);
    if (found == regions.constEnd())
        return QString::fromUtf8("\U0001F310");
    return regionFlag(found.value());
}

std::optional<QString> AppLanguage::chosen(const QVariant& stored)
{
    // A missing value or a plain string is refused here. The empty test below must come before
    // first(), which needs an element.
    if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList)
        return std::nullopt;
    const QVariantList list = stored.toList();
    if (list.isEmpty() || list.first().typeId() != QMetaType::QString)
        return std::nullopt;
    return lookup(list.first().toString(), false);
}

std::optional<QString> AppLanguage::chosen() { return chosen(Defaults::shared().value(preferenceKey())); }

QString AppLanguage::inUse(const QStringList& preferred)
{
    if (preferred.isEmpty())
        return QStringLiteral("en");
    // Only the first preference counts: the list "xx", "sv" gives "en", not "sv".
    return lookup(preferred.first(), true).value_or(QStringLiteral("en"));
}

QString AppLanguage::inUse()
{
    // A valid stored choice outranks the system's languages, which are consulted only when
    // chosen() gives none.
    if (const auto code = chosen())
        return *code;
    return inUse(QLocale::system().uiLanguages());
}

void AppLanguage::choose(const std::optional<QString>& code)
{
    // The one-element list is a shape chosen() accepts. The code is stored unchecked; one outside
    // the table is read back as no choice.
    if (code)
        Defaults::shared().setValue(preferenceKey(), QVariantList{*code});
    else
        Defaults::shared().remove(preferenceKey());
}

void AppLanguage::applyAtStart(QCoreApplication& app)
{
    const auto code = chosen();
    if (!code)
        return;
    // The locale name is written with underscores, so "zh-Hans" becomes "zh_Hans", while the
    // resource name below keeps the hyphen.
    QString localeName = *code;
    localeName.replace(QLatin1Char('-'), QLatin1Char('_'));
    QLocale::setDefault(QLocale(localeName));
    // Translations ship as resources; a language without one keeps the English texts.
    const QString file = QStringLiteral(":/i18n/quillmoor_%1.qm").arg(*code);
    if (QFile::exists(file)) {
        // The translator must outlive this call because Qt keeps using the installed object, so
        // the application owns it. One that fails to load is deleted at once instead of lingering
        // until exit.
        auto* translator = new QTranslator(&app);
        if (translator->load(file))
            app.installTranslator(translator);
        else
            delete translator;
    }
}

} // namespace qm
