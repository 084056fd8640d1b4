/*
 * Turns text into Code 128 symbol values and module flags and paints them. encodeCode128 rejects
 * text outside printable ASCII and chooses code set C for suitable digit runs and B otherwise. It
 * then adds the weighted check symbol and stop and expands each value's width pattern into
 * modules. paintCode128 encodes again and draws the runs of bar modules between quiet zones.
 */
#include "client/reports/Barcode.h"

#include <QPainter>
#include <QRectF>

namespace qv::client {

namespace {

// Bar, space, bar, space, bar, space widths of each symbol value; the stop
// symbol has a seventh (the final bar).
constexpr const char *kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kCodeB = 100;
constexpr int kCodeC = 99;
constexpr int kStop = 106;
constexpr int kQuietModules = 10;

// Length of the run of ASCII digits starting at from. QChar::isDigit alone would also accept
// digits of other scripts.
int digitRun(const QString &text, qsizetype from)
{
    int run = 0;
    while (from + run < text.size() && text.at(from + run).isDigit() && text.at(from + run).unicode() < 128)
        ++run;
    return run;
}

} // namespace

const char *code128Pattern(int value)
{
    return value >= 0 && value < 107 ? kPatterns[value] : nullptr;
}

Code128 encodeCode128(const QString &text)
{
    Code128 code;
    for (const QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126) {
            code.error = QStringLiteral("条码只能包含可打印的英文字符和数字：") + text;
            return code;
        }
    }
    // Code set C for a run of at least four digits (or a text of only digits,
    // even in number), code set B for everything else.
    bool setC = false;
    qsizetype i = 0;
    // Set C pays off for four or more digits, or for an even-length tail made only of digits.
    const auto wantsC = [&text](qsizetype at) {
        const int run = digitRun(text, at);
        return run >= 4 || (run == text.size() - at && run >= 2 && run % 2 == 0);
    };
    setC = !text.isEmpty() && wantsC(0);
    code.values << (setC ? kStartC : kStartB);
    while (i < text.size()) {
        if (setC) {
            // Set C codes two digits per symbol, e.g. "34" becomes value 34. With fewer than two
            // digits left it switches back to B.
            if (digitRun(text, i) >= 2) {
                code.values << text.mid(i, 2).toInt();
                i += 2;
                continue;
            }
            code.values << kCodeB;
            setC = false;
            continue;
        }
        // Switches to C only at an even run, so an odd run first codes one digit in B. For
        // example, "AB12345" gives StartB, 33, 34, 17, CodeC, 23, 45.
        if (wantsC(i) && digitRun(text, i) % 2 == 0) {
            code.values << kCodeC;
            setC = true;
            continue;
        }
        code.values << text.at(i).unicode() - 32;
        ++i;
    }
    // The check is the start value plus each following value times its position, modulo 103.
    // "1234" gives 105 + 12*1 + 34*2 = 185, and 185 % 103 = 82.
    int check = code.values.first();
    for (int k = 1; k < code.values.size(); ++k)
        check += code.values[k] * k;
    code.values << check % 103 << kStop;
    for (const int value : std::as_const(code.values)) {
        const char *pattern = kPatterns[value];
        // Each digit is a width in modules; even positions are bars and odd positions spaces.
        for (int k = 0; pattern[k]; ++k) {
            for (int w = 0; w < pattern[k] - '0'; ++w)
                code.modules << (k % 2 == 0);
        }
    }
    return code;
}

bool paintCode128(QPainter &painter, const QRectF &area, const QString &text)
{
    const Code128 code = encodeCode128(text);
    if (!code.ok() || code.modules.isEmpty())
        return false;
    // Module width is the area width over the modules plus ten quiet modules on each side.
    const double module = area.width() / double(code.modules.size() + 2 * kQuietModules);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    double x = area.left() + kQuietModules * module;
    // Each run of equal modules becomes one rectangle, so a wide bar is not drawn as adjoining
    // thin ones.
    for (qsizetype k = 0; k < code.modules.size();) {
        qsizetype run = 1;
        while (k + run < code.modules.size() && code.modules[k + run] == code.modules[k])
            ++run;
        if (code.modules[k])
            painter.drawRect(QRectF(x, area.top(), run * module, area.height()));
        x += run * module;
        k += run;
    }
    painter.restore();
    return true;
}

} // namespace qv::client
