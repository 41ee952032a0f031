#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <span>

class QQmlEngine;
class QJSEngine;

namespace qm {

// The symbols the views name ("eject.fill", "chart.bar.xaxis") drawn as glyphs of the Material
// Icons font (Debian fonts-material-design-icons-iconfont), loaded once through QFontDatabase. One
// table maps each name to a glyph; a name missing from it draws a neutral square and is logged once.
// Without the font every glyph is still a character of the table, drawn in whatever font the system
// falls back to, and the missing font is logged. Main (GUI) thread; QML reads it as `Symbols`.
class SymbolTable : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Symbols)
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(bool fontLoaded READ fontLoaded CONSTANT)
public:
    struct Entry {
        const char* name;     // the symbol name the views use
        const char* material; // the Material Icons name of the glyph
        char16_t codepoint;
    };

    static SymbolTable& shared();
    static SymbolTable* create(QQmlEngine*, QJSEngine*);

    static std::span<const Entry> entries();
    static char16_t neutralCodepoint() { return 0xe835; } // check_box_outline_blank

    QString fontFamily() const { return m_family; }
    bool fontLoaded() const { return m_loaded; }
    bool contains(const QString& name) const { return m_index.contains(name); }

    // The glyph of a symbol as a one-character text; the neutral glyph for an unknown name.
    Q_INVOKABLE QString glyph(const QString& name) const;

private:
    SymbolTable();

    QString m_family;
    bool m_loaded = false;
    QHash<QString, char16_t> m_index;
    mutable QSet<QString> m_reported;
};

} // namespace qm
