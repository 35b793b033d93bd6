/*
 * Asks fontconfig which face stands behind a font's family name and puts that face into a copy of
 * the font. nameDesktopFace applies the result to the whole application, so the QApplication must
 * exist before it is called.
 */
#include "ui/widgets/desktopfont.h"

#include <QApplication>
#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

#include <memory>

namespace {

struct PatternDeleter {
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The family fontconfig matches for the font, as Qt's own match would ask it.
QString matchedFamily(const QFont &font)
{
    Pattern pattern(FcPatternCreate());
    if (!pattern)
        return {};
    const QByteArray family = font.family().toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8 *>(family.constData()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, font.bold() ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, font.italic() ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions come before the match: the first applies the configuration's alias rules,
    // the second fills in what is still unset.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8 *name = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &name) != FcResultMatch)
        return {};
    // The name belongs to match, so it is copied before match is destroyed on return.
    return QString::fromUtf8(reinterpret_cast<const char *>(name));
}

} // namespace

QFont installedFace(const QFont &font)
{
    const QStringList installed = QFontDatabase::families();
    const QString face = matchedFamily(font);
    // An alias is listed among the families too; a face is what it resolves to.
    if (face.isEmpty() || face.compare(font.family(), Qt::CaseInsensitive) == 0 ||
        !installed.contains(face, Qt::CaseInsensitive))
        return font;
    QFont named = font;
    // Replaces the whole family list; size, weight and slant stay.
    named.setFamilies({face});
    return named;
}

void nameDesktopFace()
{
    static bool named = false;
    if (named)
        return;
    // Set before the work, so a failed match is not tried again.
    named = true;
    const QFont font = QApplication::font();
    const QFont face = installedFace(font);
    // Without a new face, setFont would only send needless font changes.
    if (face.families() != font.families())
        QApplication::setFont(face);
}
