// The quick code (助记码) of a name: the pinyin initial of every Chinese
// character and every ASCII character as it is, cut to five characters.
// "办公用品" gives BGYP, "A4纸张" gives A4ZZ.
#pragma once

#include <QString>

namespace qv::client {

inline constexpr int kQuickCodeLength = 5;

QString getQuickCode(const QString &text);

// The initial of one character written in code page 936 as two bytes; "V" for
// a pair outside the GB 2312 hanzi (punctuation, symbols, GBK extensions).
QChar quickCodeLetter(unsigned char first, unsigned char second);

namespace detail {
extern const char *const kSecondLevelInitials[32];
}

} // namespace qv::client
