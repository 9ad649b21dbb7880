#pragma once
// Fonts for the metafile players' text.
//
// Matching a family name and looking for a fallback font for a script the requested font lacks
// each cost tens of milliseconds, and Qt repeats the search for every font size and face. A
// hostile file with thousands of text records in ever new faces and sizes would take hours. So
// fonts are made at one size and scaled by the painter, a picture may name a few families (later
// ones get the default family), and fallback is allowed for a few (font, script) pairs per
// picture (later text in yet another script shows the font's own glyphs). Laying out text also
// has a cost per record and per character, so a picture draws a bounded amount of it.

#include <QFont>
#include <QString>
#include <set>
#include <utility>

namespace vv {

// Whether the toolkit's fonts can be used (Initialise.cpp): they come with a GUI application,
// which a program may start only when the first text needs it (setFontProvider in Decode.h).
bool metafileFontsAvailable();

class MetafileFonts {
public:
    // Asked at the picture's first text, not before: a picture without text never starts fonts.
    bool available()
    {
        if (!asked_) {
            asked_ = true;
            available_ = metafileFontsAvailable();
        }
        return available_;
    }

    // The size fonts are made at; text is drawn scaled from it.
    static constexpr double kBasePixels = 32;

    QFont font(const QString& family, int weight, bool italic, bool underline, bool strikeOut, const QString& text)
    {
        QString name = family.isEmpty() ? QStringLiteral("Sans Serif") : family;
        if (!families_.count(name)) {
            if (families_.size() < kMaxFamilies)
                families_.insert(name);
            else
                name = QStringLiteral("Sans Serif");
        }
        QFont f(name);
        f.setPixelSize(int(kBasePixels));
        f.setWeight(QFont::Weight(weight));
        f.setItalic(italic);
        f.setUnderline(underline);
        f.setStrikeOut(strikeOut);
        const QString key = f.key();
        bool merge = true;
        for (qsizetype i = 0; i < text.size() && merge; ++i) {
            const QChar::Script script = text.at(i).script();
            if (script <= QChar::Script_Latin)   // common, inherited and Latin: any font has them
                continue;
            const std::pair<QString, int> pair(key, int(script));
            if (fallbacks_.count(pair))
                continue;
            if (fallbacks_.size() >= kMaxFallbacks)
                merge = false;
            else
                fallbacks_.insert(pair);
        }
        if (!merge)
            f.setStyleStrategy(QFont::NoFontMerging);
        return f;
    }

    // False once the picture has drawn its share of text; later text is left out.
    bool allowText(qsizetype chars)
    {
        texts_ += 1;
        chars_ += chars;
        return texts_ <= kMaxTexts && chars_ <= kMaxChars;
    }

private:
    static constexpr qint64 kMaxTexts = 20000;
    static constexpr qint64 kMaxChars = 500000;
    static constexpr std::size_t kMaxFamilies = 16;
    static constexpr std::size_t kMaxFallbacks = 8;
    bool asked_ = false;
    bool available_ = false;
    std::set<QString> families_;
    std::set<std::pair<QString, int>> fallbacks_;
    qint64 texts_ = 0;
    qint64 chars_ = 0;
};

} // namespace vv
