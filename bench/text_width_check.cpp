// The column widths rest on estimating texts from their characters (TextWidths). This program
// checks the estimate against shaping for every character of the Basic Multilingual Plane, in
// the fonts and sizes the grids are shown in, and times estimating a large column.
//
//   QT_QPA_PLATFORM=offscreen shuheng-text-width-check            every font and size
//   QT_QPA_PLATFORM=offscreen shuheng-text-width-check "Family" 9  one of them
//
// Each character stands in a few texts: a run of itself, a run after Latin text, after Chinese
// text and before Latin text, and where Chinese text meets Latin text (between them, after a
// digit or blank between them, and as the Latin letter after punctuation), four such places in
// one text, so that what is too small to see at one place shows as their sum. A text the
// estimate leaves to shaping (negative estimate) cannot be wrong; for every other text the
// estimate and the shaped width must agree up to the rounding of the sum. Characters where they
// do not are listed as ranges, with the largest difference over a whole text (negative: the
// estimate is short) and the pattern it was found in. The exit code is the number of fonts and
// sizes with such characters.

#include "platform/widgets/grid_procedures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The advances are whole 64ths of a pixel, the shaper's positions not always: up to this much
// per character is rounding, anything beyond it a character the estimate has wrong.
constexpr double kRoundingPerCharacter = 1.0 / 64;

struct Pattern {
    const char* name;
    QString form; // %1 where the character stands
    int times;    // how often the form repeats in the text
};

const std::vector<Pattern>& Patterns()
{
    // Blanks, digits and punctuation belong to the run of the script before them; a Latin
    // letter after them, with Chinese text before, begins a run of its own.
    static const std::vector<Pattern> patterns{
        {"run", u"%1%1%1%1%1%1%1%1"_s, 1},
        {"after Latin", u"Remark %1%1%1%1"_s, 1},
        {"after Chinese", u"备注：%1%1%1%1"_s, 1},
        {"before Latin", u"%1%1%1%1 note"_s, 1},
        {"between Chinese and Latin", u"备注%1AVTY"_s, 4},
        {"between Chinese, a digit and Latin", u"备注1%1AVTY"_s, 4},
        {"between Chinese, a blank and Latin", u"备注 %1AVTY"_s, 4},
        {"between Chinese and a digit", u"备注%11"_s, 4},
        {"between Latin and a Chinese numeral", u"AVTY%1〇"_s, 4},
        {"Latin after Chinese and punctuation", u"中-%1中“%1中„%1中.%1中,%1中_%1中1%1中 %1"_s, 1},
    };
    return patterns;
}

struct Miss {
    char16_t first;
    char16_t last;
    double worst; // estimate minus shaped width, the largest in size
    const char* pattern;
};

// Every character of the plane in every pattern; returns the characters whose estimate is off.
std::vector<Miss> CheckPlane(const QFont& font, int& estimated, int& whole, double& rounding)
{
    TextWidths widths(font);
    QFontMetricsF metrics(font);
    std::vector<Miss> misses;
    estimated = whole = 0;
    rounding = 0;
    for (char32_t u = 0x20; u < 0x10000; ++u) {
        if (u >= 0xD800 && u < 0xE000)
            continue; // surrogates: not characters on their own
        const char16_t c = char16_t(u);
        double worst = 0;
        const char* where = nullptr;
        for (const Pattern& p : Patterns()) {
            const QString text = QString(p.form).replace(u"%1"_s, QString(QChar(c))).repeated(p.times);
            const double estimate = widths.estimate(text);
            if (estimate < 0) {
                ++whole;
                continue;
            }
            ++estimated;
            const double off = estimate - metrics.horizontalAdvance(text);
            const double perCharacter = std::abs(off) / double(text.size());
            if (perCharacter <= kRoundingPerCharacter) {
                rounding = std::max(rounding, perCharacter);
            } else if (std::abs(off) > std::abs(worst)) {
                worst = off;
                where = p.name;
            }
        }
        if (!where)
            continue;
        if (!misses.empty() && misses.back().last + 1 == c && misses.back().pattern == where) {
            misses.back().last = c;
            if (std::abs(worst) > std::abs(misses.back().worst))
                misses.back().worst = worst;
        } else {
            misses.push_back({c, c, worst, where});
        }
    }
    return misses;
}

// A column of names as the large organisation has them: a few thousand different characters.
QStringList Names(int count)
{
    QStringList names;
    names.reserve(count);
    quint32 seed = 12345;
    for (int i = 0; i < count; ++i) {
        QString name;
        for (int k = 0; k < 4 + i % 7; ++k) {
            seed = seed * 1103515245 + 12345;
            name += QChar(char16_t(0x4E00 + (seed >> 8) % 3500));
        }
        names << name + u"（"_s + QString::number(i) + u"号）"_s;
    }
    return names;
}

// A short list of Latin names, codes and amounts: few texts, many different characters that are
// not ideographs, so the cost of meeting each character for the first time shows.
QStringList Mixed()
{
    QStringList texts;
    for (int i = 0; i < 20; ++i)
        texts << u"Harbour View Property Ltd. No.%1"_s.arg(i) << u"BXL%1"_s.arg(i * 7919, 6, 10, QChar(u'0'))
              << u"¥%1.%2 (VAT: 13%)"_s.arg(i * 1234).arg(i % 100, 2, 10, QChar(u'0'))
              << u"quick brown fox jumps, ZW-QK/JM #%1"_s.arg(i);
    return texts;
}

// Milliseconds to find the widest of the texts as a fill does: a new TextWidths (so each
// character is met for the first time), every text estimated, the nearest measured whole. The
// best of a few runs.
double TimeWidest(const QFont& font, const QStringList& names)
{
    double best = -1;
    for (int run = 0; run < 10; ++run) {
        QElapsedTimer timer;
        timer.start();
        TextWidths widths(font);
        WidestText widest;
        for (const QString& name : names)
            widest.add(name, widths);
        const double width = widest.width(widths);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (width <= 0)
            return -1;
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

int Check(const QFont& font)
{
    const QString family = QFontInfo(font).family();
    std::printf("%s, %.1f pt\n", qPrintable(family), font.pointSizeF());
    QElapsedTimer timer;
    timer.start();
    int estimated = 0;
    int whole = 0;
    double rounding = 0; // the largest difference per character within rounding
    const std::vector<Miss> misses = CheckPlane(font, estimated, whole, rounding);
    std::printf("  %d texts estimated, %d left to shaping, in %.1f s\n", estimated, whole, double(timer.elapsed()) / 1000);
    for (const Miss& m : misses) {
        std::printf("  U+%04X", unsigned(m.first));
        if (m.last != m.first)
            std::printf("..U+%04X", unsigned(m.last));
        std::printf("  %+.3f px  %s  (%s)\n", m.worst, m.pattern,
                    qPrintable(QString(QChar(m.first)) + (m.last != m.first ? u"…"_s + QChar(m.last) : QString())));
    }
    std::printf("  largest rounding per character: %.4f px\n", rounding);
    if (misses.empty())
        std::printf("  no character off by more than rounding\n");
    for (const int count : {5000, 50000}) {
        const QStringList names = Names(count);
        std::printf("  widest of %d names: %.2f ms\n", count, TimeWidest(font, names));
    }
    const QStringList mixed = Mixed();
    std::printf("  widest of %lld Latin texts: %.2f ms\n", qsizetype(mixed.size()), TimeWidest(font, mixed));
    return misses.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::vector<QFont> fonts;
    if (argc >= 3) {
        QFont font = QApplication::font();
        font.setFamily(QString::fromLocal8Bit(argv[1]));
        font.setPointSizeF(QString::fromLocal8Bit(argv[2]).toDouble());
        fonts.push_back(font);
    } else {
        for (const QString& family : {QString(), u"Noto Sans CJK SC"_s}) {
            for (const double size : {9.0, 10.5, 12.0}) {
                QFont font = QApplication::font();
                if (!family.isEmpty())
                    font.setFamily(family);
                font.setPointSizeF(size);
                fonts.push_back(font);
            }
        }
    }
    int failing = 0;
    for (const QFont& font : fonts)
        failing += Check(font);
    return failing;
}
