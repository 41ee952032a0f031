/*
 * Turns the symbol names used by the views into one-character strings that draw as icons in the
 * Material Icons font. A fixed table is copied into a hash when the single instance is built, and
 * the same constructor looks for the font and settles the family name and the loaded flag; after
 * that only the set of names already reported changes. C++ reaches the instance through shared()
 * and QML through create(), which hands out the same object. The first use must come after the
 * QGuiApplication exists, because the constructor asks QFontDatabase.
 */
#include "Theme/SymbolTable.h"

#include <QFile>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QQmlEngine>

namespace qm {

// Both warnings below use this category, so a logging rule on its name can silence them without
// touching other output.
Q_LOGGING_CATEGORY(lcSymbols, "quillmoor.symbols")

namespace {

// Symbol name, Material Icons name, code point. Sorted by symbol name.
const SymbolTable::Entry kEntries[] = {
    {"arrow.clockwise", "refresh", 0xe5d5},
    {"arrow.down", "arrow_downward", 0xe5db},
    {"arrow.down.circle", "arrow_circle_down", 0xf181},
    {"arrow.down.circle.fill", "arrow_circle_down", 0xf181},
    {"arrow.down.right", "south_east", 0xf1e4},
    {"arrow.down.right.and.arrow.up.left", "close_fullscreen", 0xf1cf},
    {"arrow.down.to.line", "vertical_align_bottom", 0xe258},
    {"arrow.left.arrow.right", "swap_horiz", 0xe8d4},
    {"arrow.right", "arrow_forward", 0xe5c8},
    {"arrow.right.circle", "arrow_circle_right", 0xeaaa},
    {"arrow.triangle.2.circlepath", "sync", 0xe627},
    {"arrow.triangle.branch", "call_split", 0xe0b6},
    {"arrow.turn.down.right", "subdirectory_arrow_right", 0xe5da},
    {"arrow.up", "arrow_upward", 0xe5d8},
    {"arrow.up.arrow.down", "swap_vert", 0xe8d5},
    {"arrow.up.doc", "upload_file", 0xe9fc},
    {"arrow.up.forward.app", "open_in_new", 0xe89e},
    {"arrow.up.left", "north_west", 0xf1e2},
    {"arrow.up.left.and.arrow.down.right", "open_in_full", 0xf1ce},
    {"arrow.up.right", "north_east", 0xf1e1},
    {"arrow.up.right.circle", "arrow_circle_up", 0xf182},
    {"arrow.up.trash", "restore_from_trash", 0xe938},
    {"arrow.uturn.backward", "undo", 0xe166},
    {"arrow.uturn.forward", "redo", 0xe15a},
    {"backward.fill", "skip_previous", 0xe045},
    {"bell.badge", "notification_important", 0xe004},
    {"book.closed", "book", 0xe865},
    {"calendar", "calendar_today", 0xe935},
    {"camera", "photo_camera", 0xe412},
    {"character.cursor.ibeam", "text_fields", 0xe262},
    {"chart.bar", "bar_chart", 0xe26b},
    {"chart.bar.xaxis", "insert_chart", 0xe24b},
    {"chart.pie", "pie_chart_outline", 0xf044},
    {"chart.pie.fill", "pie_chart", 0xe6c4},
    {"chart.xyaxis.line", "show_chart", 0xe6e1},
    {"checklist", "checklist", 0xe6b1},
    {"checkmark", "check", 0xe5ca},
    {"checkmark.circle.fill", "check_circle", 0xe86c},
    {"checkmark.icloud", "cloud_done", 0xe2bf},
    {"checkmark.seal", "verified", 0xef76},
    {"checkmark.seal.fill", "verified", 0xef76},
    {"chevron.compact.right", "chevron_right", 0xe5cc},
    {"chevron.down", "expand_more", 0xe5cf},
    {"chevron.left", "chevron_left", 0xe5cb},
    {"chevron.left.forwardslash.chevron.right", "code", 0xe86f},
    {"chevron.right", "chevron_right", 0xe5cc},
    {"chevron.up", "expand_less", 0xe5ce},
    {"chevron.up.chevron.down", "unfold_more", 0xe5d7},
    {"circle", "radio_button_unchecked", 0xe836},
    {"circle.dashed", "motion_photos_off", 0xe9c0},
    {"clock", "schedule", 0xe8b5},
    {"clock.arrow.circlepath", "history", 0xe889},
    {"clock.badge", "more_time", 0xea5d},
    {"command", "keyboard_command_key", 0xeae7},
    {"cpu", "memory", 0xe322},
    {"curlybraces", "code", 0xe86f},
    {"doc", "description", 0xe873},
    {"doc.badge.gearshape", "description", 0xe873},
    {"doc.fill", "description", 0xe873},
    {"doc.on.clipboard", "content_paste", 0xe14f},
    {"doc.on.clipboard.fill", "content_paste", 0xe14f},
    {"doc.on.doc", "content_copy", 0xe14d},
    {"doc.text", "article", 0xef42},
    {"doc.text.fill", "article", 0xef42},
    {"eject.fill", "eject", 0xe8fb},
    {"ellipsis", "more_horiz", 0xe5d3},
    {"envelope", "mail_outline", 0xe0e1},
    {"equal", "drag_handle", 0xe25d},
    {"exclamationmark.circle", "error_outline", 0xe001},
    {"exclamationmark.icloud", "cloud_off", 0xe2c1},
    {"exclamationmark.triangle", "warning_amber", 0xf083},
    {"exclamationmark.triangle.fill", "warning", 0xe002},
    {"externaldrive", "storage", 0xe1db},
    {"externaldrive.badge.exclamationmark", "disc_full", 0xe610},
    {"externaldrive.badge.timemachine", "settings_backup_restore", 0xe8ba},
    {"externaldrive.fill", "storage", 0xe1db},
    {"eye", "visibility", 0xe8f4},
    {"eye.slash", "visibility_off", 0xe8f5},
    {"film", "movie", 0xe02c},
    {"film.fill", "movie", 0xe02c},
    {"film.stack", "video_library", 0xe04a},
    {"folder", "folder_open", 0xe2c8},
    {"folder.fill", "folder", 0xe2c7},
    {"forward.fill", "skip_next", 0xe044},
    {"function", "functions", 0xe24a},
    {"gearshape", "settings", 0xe8b8},
    {"gobackward.10", "replay_10", 0xe059},
    {"goforward.10", "forward_10", 0xe056},
    {"hammer", "construction", 0xea3c},
    {"hand.raised", "pan_tool", 0xe925},
    {"heart", "favorite_border", 0xe87e},
    {"heart.fill", "favorite", 0xe87d},
    {"hourglass", "hourglass_empty", 0xe88b},
    {"house.fill", "home", 0xe88a},
    {"info.circle", "info_outline", 0xe88f},
    {"info.circle.fill", "info", 0xe88e},
    {"internaldrive", "dns", 0xe875},
    {"internaldrive.fill", "dns", 0xe875},
    {"keyboard", "keyboard", 0xe312},
    {"lightbulb", "lightbulb", 0xe0f0},
    {"line.3.horizontal", "menu", 0xe5d2},
    {"list.bullet", "format_list_bulleted", 0xe241},
    {"list.bullet.rectangle", "list_alt", 0xe0ee},
    {"list.number", "format_list_numbered", 0xe242},
    {"lock", "lock_outline", 0xe899},
    {"lock.fill", "lock", 0xe897},
    {"lock.shield", "admin_panel_settings", 0xef3d},
    {"magnifyingglass", "search", 0xe8b6},
    {"menubar.dock.rectangle", "desktop_windows", 0xe30c},
    {"music.note", "music_note", 0xe405},
    {"music.note.list", "queue_music", 0xe03d},
    {"network", "lan", 0xeb2f},
    {"number", "tag", 0xe9ef},
    {"opticaldisc", "album", 0xe019},
    {"paintbrush", "brush", 0xe3ae},
    {"paintbrush.pointed", "format_paint", 0xe243},
    {"paperplane.fill", "send", 0xe163},
    {"pause.circle", "pause_circle_outline", 0xe036},
    {"pause.fill", "pause", 0xe034},
    {"pencil", "edit", 0xe3c9},
    {"person.crop.circle", "account_circle", 0xe853},
    {"person.crop.circle.badge.questionmark", "no_accounts", 0xf03e},
    {"person.crop.circle.fill", "account_circle", 0xe853},
    {"photo", "image", 0xe3f4},
    {"photo.badge.plus", "add_photo_alternate", 0xe43e},
    {"photo.fill", "image", 0xe3f4},
    {"photo.on.rectangle", "photo_library", 0xe413},
    {"pin.fill", "push_pin", 0xf10d},
    {"play.fill", "play_arrow", 0xe037},
    {"play.rectangle.fill", "ondemand_video", 0xe63a},
    {"playpause.fill", "play_circle_filled", 0xe038},
    {"plus", "add", 0xe145},
    {"plus.circle", "add_circle_outline", 0xe148},
    {"questionmark.circle", "help_outline", 0xe8fd},
    {"questionmark.folder", "folder_off", 0xeb83},
    {"questionmark.square.dashed", "help_center", 0xf1c0},
    {"record.circle", "radio_button_checked", 0xe837},
    {"rectangle.3.group", "view_quilt", 0xe8f1},
    {"rectangle.compress.vertical", "compress", 0xe94d},
    {"rectangle.split.1x2", "view_agenda", 0xe8e9},
    {"rectangle.split.1x2.fill", "view_agenda", 0xe8e9},
    {"rectangle.stack", "layers", 0xe53b},
    {"repeat", "repeat", 0xe040},
    {"repeat.1", "repeat_one", 0xe041},
    {"return", "keyboard_return", 0xe31b},
    {"scissors", "content_cut", 0xe14e},
    {"shippingbox", "inventory_2", 0xe1a1},
    {"shippingbox.fill", "inventory_2", 0xe1a1},
    {"shuffle", "shuffle", 0xe043},
    {"sidebar.right", "vertical_split", 0xe949},
    {"sidebar.trailing", "vertical_split", 0xe949},
    {"sparkles", "auto_awesome", 0xe65f},
    {"speaker.fill", "volume_mute", 0xe04e},
    {"speaker.slash.fill", "volume_off", 0xe04f},
    {"speaker.wave.1.fill", "volume_down", 0xe04d},
    {"speaker.wave.2.fill", "volume_up", 0xe050},
    {"speedometer", "speed", 0xe9e4},
    {"square.and.arrow.up", "ios_share", 0xe6b8},
    {"square.and.pencil", "edit_note", 0xe745},
    {"square.dashed", "crop_free", 0xe3c2},
    {"square.grid.2x2", "grid_view", 0xe9b0},
    {"square.on.square", "filter_none", 0xe3e0},
    {"square.split.2x2", "dashboard", 0xe871},
    {"square.stack.3d.down.right.fill", "layers", 0xe53b},
    {"square.stack.3d.up", "layers", 0xe53b},
    {"terminal", "terminal", 0xeb8e},
    {"text.append", "wrap_text", 0xe25b},
    {"text.bubble", "chat_bubble_outline", 0xe0cb},
    {"text.insert", "format_indent_increase", 0xe23e},
    {"textformat", "text_format", 0xe165},
    {"trash", "delete_outline", 0xe92e},
    {"trash.fill", "delete", 0xe872},
    {"tray", "inbox", 0xe156},
    {"tray.and.arrow.down", "move_to_inbox", 0xe168},
    {"tray.full", "all_inbox", 0xe97f},
    {"tray.full.fill", "all_inbox", 0xe97f},
    {"wand.and.stars", "auto_fix_high", 0xe663},
    {"waveform", "graphic_eq", 0xe1b8},
    {"waveform.path.ecg", "monitor_heart", 0xeaa2},
    {"wifi.slash", "wifi_off", 0xe648},
    {"xmark", "close", 0xe5cd},
    {"xmark.circle.fill", "cancel", 0xe5c9},
};

// Tried in order: the first file that yields a font family wins, so a copy under /usr/share is
// taken before one under /usr/local. A path that does not exist is skipped without a message.
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
    "/usr/local/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
};

} // namespace

// The span views the static array itself, so it stays valid for the life of the program and needs
// neither the instance nor the font. Names may share a code point ("doc" and "doc.fill" are both
// 0xe873), so a code point cannot be mapped back to a single name.
std::span<const SymbolTable::Entry> SymbolTable::entries() { return kEntries; }

SymbolTable& SymbolTable::shared()
{
    // Built on the first call. The pointer is never deleted, so no destructor runs during static
    // teardown, when the application object may already be gone, and references stay valid until
    // the process ends.
    static SymbolTable* instance = new SymbolTable;
    return *instance;
}

SymbolTable* SymbolTable::create(QQmlEngine*, QJSEngine*)
{
    SymbolTable* table = &shared();
    // Without this the QML engine could treat the returned object as its own and delete it on
    // shutdown, leaving shared() with a dangling reference.
    QQmlEngine::setObjectOwnership(table, QQmlEngine::CppOwnership);
    return table;
}

// Leaves the object usable whatever happens with the font: a missing font only leaves m_loaded
// false and logs a warning. Nothing changes m_index, m_family or m_loaded afterwards, which is
// what lets the font properties be CONSTANT.
SymbolTable::SymbolTable()
{
    // QHash::insert replaces the value of an existing key, so if a name stood twice in the table
    // the later row would win silently. The order of the rows has no effect on lookup.
    for (const Entry& entry : kEntries)
        m_index.insert(QString::fromLatin1(entry.name), entry.codepoint);

    // Set before the search so that fontFamily() has a name to give even when no file loads, and
    // so that the check after the loop has a family to look for.
    m_family = QStringLiteral("Material Icons");
    for (const char* path : kFontFiles) {
        if (!QFile::exists(QString::fromLatin1(path)))
            continue;
        // A file that exists can still fail to load: addApplicationFont then returns -1, which
        // gives an empty family list, and the loop moves on to the next path.
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) {
            // The name is taken from the loaded font, because text must ask for the family under
            // which QFontDatabase registered it.
            m_family = families.first();
            m_loaded = true;
            break;
        }
    }
    // With m_loaded still false no listed file worked, so m_family holds the default name here.
    // This accepts a font the system already provides from another place.
    if (!m_loaded && QFontDatabase::hasFamily(m_family))
        m_loaded = true;
    if (!m_loaded)
        qCWarning(lcSymbols) << "the Material Icons font is not installed; symbols will not draw as meant";
}

// The match is exact and case-sensitive: "trash" gives the single character 0xe92e, while "Trash"
// falls through to the neutral 0xe835. The result is never an empty string.
QString SymbolTable::glyph(const QString& name) const
{
    const auto it = m_index.constFind(name);
    // Every code point in the table fits one UTF-16 unit, so a single QChar is enough. A glyph
    // above 0xFFFF would need a surrogate pair and a wider field in Entry.
    if (it != m_index.constEnd())
        return QString(QChar(*it));
    // An empty name gets the neutral glyph without a warning. Any other unknown name is remembered
    // as it is logged, so a binding that asks a hundred times writes one line. The set is changed
    // from a const method and has no lock, so calls must stay on one thread.
    if (!name.isEmpty() && !m_reported.contains(name)) {
        m_reported.insert(name);
        qCWarning(lcSymbols) << "no glyph for the symbol" << name;
    }
    return QString(QChar(neutralCodepoint()));
}

} // namespace qm

#include "moc_SymbolTable.cpp"
