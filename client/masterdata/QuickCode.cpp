#include "client/masterdata/QuickCode.h"

#include "common/GbkText.h"

#include <array>

namespace qv::client {

namespace {

struct LetterRange {
    int last; // the range runs from the previous range's last + 1
    char letter;
};

// First-level hanzi of GB 2312 are ordered by their reading, so each initial
// covers one run of codes.
constexpr std::array<LetterRange, 23> kFirstLevel{{
    {0xB0C4, 'A'}, {0xB2C0, 'B'}, {0xB4ED, 'C'}, {0xB6E9, 'D'}, {0xB7A1, 'E'}, {0xB8C0, 'F'},
    {0xB9FD, 'G'}, {0xBBF6, 'H'}, {0xBFA5, 'J'}, {0xC0AB, 'K'}, {0xC2E7, 'L'}, {0xC4C2, 'M'},
    {0xC5B5, 'N'}, {0xC5BD, 'O'}, {0xC6D9, 'P'}, {0xC8BA, 'Q'}, {0xC8F5, 'R'}, {0xCBF9, 'S'},
    {0xCDD9, 'T'}, {0xCEF3, 'W'}, {0xD1B8, 'X'}, {0xD4D0, 'Y'}, {0xD7F9, 'Z'},
}};

constexpr int kFirstLevelStart = 0xB0A1;

} // namespace

QChar quickCodeLetter(unsigned char first, unsigned char second)
{
    const int code = first * 256 + second;
    if (code >= kFirstLevelStart && code <= kFirstLevel.back().last) {
        for (const LetterRange &range : kFirstLevel) {
            if (code <= range.last)
                return QLatin1Char(range.letter);
        }
    }
    if (first >= 0xD8 && first <= 0xF7 && second >= 0xA1 && second <= 0xFE)
        return QLatin1Char(detail::kSecondLevelInitials[first - 0xD8][second - 0xA1]);
    return QLatin1Char('V');
}

QString getQuickCode(const QString &text)
{
    QString code;
    // Character by character, so one character without a GBK form (an emoji,
    // a rare ideograph) costs one "V" rather than the whole code.
    for (qsizetype i = 0; i < text.size() && code.size() < kQuickCodeLength; ++i) {
        const QChar ch = text.at(i);
        if (ch.unicode() < 0x80) {
            code += ch;
            continue;
        }
        qsizetype width = 1;
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            width = 2;
        const auto bytes = common::toGbk(QStringView(text).mid(i, width));
        i += width - 1;
        if (bytes && bytes->size() == 2)
            code += quickCodeLetter(uchar(bytes->at(0)), uchar(bytes->at(1)));
        else
            code += QLatin1Char('V');
    }
    return code;
}

} // namespace qv::client
