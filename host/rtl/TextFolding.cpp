#include "rtl/TextFolding.h"

#include <array>
#include <optional>

namespace rtl {

namespace {

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

QString foldedByUnicode(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    }
    return folded.toCaseFolded();
}

// Each character of Latin-1 folded alone; 0 where one folds to more or less than one character.
// A text of those characters folds character by character: each decomposes to its letter and at
// most one mark, so no mark is ever reordered across letters.
class Latin1Folding {
public:
    Latin1Folding()
    {
        for (char16_t c = 0; c < kSize; ++c) {
            const QString folded = foldedByUnicode(QString(QChar(c)));
            table_[c] = folded.size() == 1 ? folded.at(0).unicode() : 0;
        }
    }

    // Nothing when a character is beyond Latin-1 or has no folding of one character.
    std::optional<QString> fold(const QString& text) const
    {
        QString folded(text.size(), Qt::Uninitialized);
        QChar* out = folded.data();
        for (const QChar c : text) {
            if (c.unicode() >= kSize || table_[c.unicode()] == 0)
                return std::nullopt;
            *out++ = QChar(table_[c.unicode()]);
        }
        return folded;
    }

private:
    static constexpr char16_t kSize = 0x100;
    std::array<char16_t, kSize> table_{};
};

} // namespace

// Text in ASCII has no accent to take away, so only its case is folded; text in Latin-1 (most of
// Portuguese) is folded through a table made the first time, the same folding character by
// character.
QString FoldedForComparison(const QString& text)
{
    if (isAscii(text))
        return text.toCaseFolded();
    static const Latin1Folding latin1;
    if (std::optional<QString> folded = latin1.fold(text))
        return *std::move(folded);
    return foldedByUnicode(text);
}

} // namespace rtl
