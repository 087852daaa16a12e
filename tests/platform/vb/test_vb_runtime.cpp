/*
 * Checks the VB-style runtime helpers against fixed cases. The cases cover Chinese reasons for
 * system error numbers, how Val and IsNumeric read numbers, how ParseDate and IsDate read dates,
 * Format of numbers, texts and dates, the three trims, which picture formats the decoder takes,
 * full-width to half-width conversion, and byte lengths and padding. Most checks are data-driven:
 * a _data slot adds named rows, and the slot of the same name reads each row with QFETCH. The only
 * state the tests share is Qt's default locale. initTestCase sets it to Chinese (China), and the
 * one test that needs US English restores it before it compares anything.
 */
#include "platform/vb/dates.h"
#include "platform/vb/format.h"
#include "platform/vb/numbers.h"
#include "platform/vb/picture.h"
#include "platform/vb/strings.h"
#include "platform/vb/system_error.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <system_error>

using namespace Qt::StringLiterals;

class TestVbRuntime : public QObject {
    Q_OBJECT
private slots:
    // Qt runs initTestCase before every other slot, so each locale-dependent vb call in the later
    // tests sees Chinese (China) conventions unless a test changes the default itself.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    // A reason a box shows is read by users who read Chinese, whichever of the C library's
    // numbers it comes from and whichever way it reached the box.
    void systemReasonsAreChinese()
    {
        // Each number from 1 to 133 is checked the same way: its reason must hold no Latin letter,
        // and Qt's wording and the C++ library's wording must both lead back to that reason.
        for (int error = 1; error < 134; ++error) {
            const QString text = vb::SystemErrorText(error);
            // A character passes if it is not a letter or if it lies above ASCII. Digits,
            // punctuation and Chinese characters pass, but any Latin letter fails, such as a
            // leftover English word. The failure message names the number and the text.
            for (QChar c : text)
                QVERIFY2(!c.isLetter() || c.unicode() > 0x7F, qPrintable(u"%1: %2"_s.arg(error).arg(text)));
            QCOMPARE(vb::ChineseSystemReason(qt_error_string(error)), text);
            // std::errc(error) with std::make_error_code gives a generic-category code, and
            // message() is the standard library's English wording of it.
            QCOMPARE(vb::ChineseSystemReason(QString::fromStdString(std::make_error_code(std::errc(error)).message())),
                     text);
        }
        // The loop only shows that the wordings agree and hold no Latin letters, so one fixed
        // sample pins down the actual text.
        QCOMPARE(vb::SystemErrorText(EISDIR), u"文件名指向一个目录"_s);
        // Words that are already Chinese and match no system wording come back unchanged.
        QCOMPARE(vb::ChineseSystemReason(u"工作簿已损坏"_s), u"工作簿已损坏"_s);

        // The folder "none" is never created, so opening none/x.txt fails because a part of the
        // path is missing, and the reason is the ENOENT text.
        QTemporaryDir folder;
        QFile missing(folder.filePath(u"none/x.txt"_s));
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        QCOMPARE(vb::FileErrorText(missing), u"没有那个文件或目录"_s);
        // The temporary folder itself cannot be opened for writing, and its reason must be the
        // same EISDIR text checked above.
        QFile directory(folder.path());
        QVERIFY(!directory.open(QIODevice::WriteOnly));
        QCOMPARE(vb::FileErrorText(directory), u"文件名指向一个目录"_s);
    }

    // Each number has a reason of its own: one that says another number's leads the user to
    // the wrong remedy (a file too large for a full disk).
    void everyNumberHasItsOwnReason()
    {
        // The map takes each reason text to the first number that gave it. Numbers start at 1, so
        // the default value 0 means the text has not been seen yet.
        QHash<QString, int> numberOf;
        for (int error = 1; error < 134; ++error) {
            const QString text = vb::SystemErrorText(error);
            const int first = numberOf.value(text, 0);
            // A repeated text fails with both numbers in the message. For example, if 27 gave the
            // same text as 28, the message would read "27 and 28 both say …".
            QVERIFY2(first == 0, qPrintable(u"%1 and %2 both say %3"_s.arg(first).arg(error).arg(text)));
            numberOf.insert(text, error);
        }
        // ENOSPC and EFBIG are the pair named in the comment above the test, and each must keep
        // its own wording.
        QCOMPARE(vb::SystemErrorText(ENOSPC), u"磁盘空间不足"_s);
        QCOMPARE(vb::SystemErrorText(EFBIG), u"文件过大，超出了允许的大小"_s);
        QCOMPARE(vb::SystemErrorText(EACCES), u"权限不够"_s);
        // 4095 lies outside the loop's range, and its reason is a general system-error text that
        // carries the number itself.
        QCOMPARE(vb::SystemErrorText(4095), u"系统错误（错误号 4095）"_s);
    }

    // A file's reason as Qt worded it: the C library's words become the system's reason in
    // Chinese, Qt's own English words the kind of step that failed, and words Qt's Chinese
    // translation gave are kept.
    void fileReasonsByWhoWordedThem_data()
    {
        // The failure column names the case the test slot sets up, and the reason column is the
        // exact text FileErrorText must return.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the C library's words") << u"open a missing file"_s << u"没有那个文件或目录"_s;
        QTest::newRow("Qt's own words, a rename") << u"rename onto a file"_s << u"无法重命名文件"_s;
        QTest::newRow("Qt's own words, a copy") << u"copy onto a file"_s << u"无法复制文件"_s;
        // In this row the expected reason also serves as the Chinese error string that the test
        // puts into the file.
        QTest::newRow("Qt's words in Chinese") << u"rename onto a file, said in Chinese"_s << u"目标文件已存在"_s;
    }
    void fileReasonsByWhoWordedThem()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        // Qt's translation is not loaded in the test: a file that fails as Qt's Chinese words
        // would say it.
        struct TranslatedFile : QFile {
            using QFile::QFile;
            // setErrorString is protected in QFileDevice, so this subclass exposes it to let the
            // test set the error string that Qt's translation would have given.
            void sayInChinese(const QString& text) { setErrorString(text); }
        };
        QTemporaryDir folder;
        // This file exists before the rename or copy, so renaming or copying onto it fails.
        const QString existing = folder.filePath(u"有.txt"_s);
        QVERIFY(QFile(existing).open(QIODevice::WriteOnly));
        // The missing-file case uses a path below a folder that does not exist. The other cases
        // use a source file that the next branch creates.
        TranslatedFile file(folder.filePath(failure == u"open a missing file" ? u"none/x.txt"_s : u"源.txt"_s));
        if (failure == u"open a missing file") {
            QVERIFY(!file.open(QIODevice::ReadOnly));
        } else {
            // The source is created first so that the rename or copy fails because the target
            // exists, not because the source is missing.
            QVERIFY(QFile(file.fileName()).open(QIODevice::WriteOnly));
            QVERIFY(failure.startsWith(u"copy") ? !file.copy(existing) : !file.rename(existing));
            // This checks that Qt recorded a CopyError or RenameError. FileErrorText then has Qt's
            // own English words to turn into "无法复制文件" or "无法重命名文件".
            QCOMPARE(file.error(), failure.startsWith(u"copy") ? QFileDevice::CopyError : QFileDevice::RenameError);
            // After the error string is replaced with Chinese, FileErrorText must return those
            // words unchanged instead of the kind of step.
            if (failure.endsWith(u"in Chinese"))
                file.sayInChinese(reason);
        }
        QCOMPARE(vb::FileErrorText(file), reason);
    }

    // The rows fix Val's reading rules. Blanks, tabs and line feeds are skipped anywhere, and a
    // carriage return ends the number. Reading stops at the first character that cannot continue
    // the number and keeps what came before it. Text with no number at all reads as 0.
    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty") << u""_s << 0.0;
        QTest::newRow("no number") << u"abc"_s << 0.0;
        QTest::newRow("stops at letter") << u"12abc"_s << 12.0;
        QTest::newRow("leading zeros") << u"0012"_s << 12.0;
        // Blanks between digits are skipped, so " 1 2 3" reads as the digits 1, 2, 3 and gives
        // 123.
        QTest::newRow("blanks inside") << u" 1 2 3"_s << 123.0;
        QTest::newRow("blank after sign") << u" - 5"_s << -5.0;
        QTest::newRow("tab and line feed skipped") << u"\t3\n4"_s << 34.0;
        QTest::newRow("carriage return stops") << u"3\r4"_s << 3.0;
        QTest::newRow("plus sign") << u"+7"_s << 7.0;
        QTest::newRow("point first") << u".5"_s << 0.5;
        QTest::newRow("negative point first") << u"-.5"_s << -0.5;
        QTest::newRow("second point stops") << u"1.2.3"_s << 1.2;
        QTest::newRow("comma stops") << u"1,000"_s << 1.0;
        QTest::newRow("exponent") << u"1.5E-1"_s << 0.15;
        // D works as an exponent letter like E, so "2D2" is 2 × 10² = 200.
        QTest::newRow("D exponent") << u"2D2"_s << 200.0;
        // An exponent with no digits is dropped, and "1e+" reads as just 1.
        QTest::newRow("exponent without digits") << u"1e+"_s << 1.0;
        QTest::newRow("sign twice") << u"+-5"_s << 0.0;
        // &H1F is 1 × 16 + 15 = 31.
        QTest::newRow("hex") << u"&H1F"_s << 31.0;
        QTest::newRow("hex lower case") << u"&h1f"_s << 31.0;
        QTest::newRow("hex with blank") << u"&H 1F"_s << 31.0;
        QTest::newRow("hex without digits") << u"&HG"_s << 0.0;
        // &O17 is 1 × 8 + 7 = 15. In the next row the 8 is not an octal digit, so it ends the
        // number, and the result is still 15.
        QTest::newRow("octal") << u"&O17"_s << 15.0;
        QTest::newRow("octal stops at 8") << u"&O178"_s << 15.0;
        QTest::newRow("full-width digits are not digits") << u"１２"_s << 0.0;
    }
    void val()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(vb::Val(text), expected);
    }

    // When the value is too large for a double, Val gives infinity with the sign kept. 1e-400 is
    // too small for a double and reads as 0.
    void valOverflowIsInfinite()
    {
        QVERIFY(std::isinf(vb::Val(u"1e400"_s)));
        QVERIFY(vb::Val(u"-1e400"_s) < 0);
        QCOMPARE(vb::Val(u"1e-400"_s), 0.0);
    }

    // Unlike Val, IsNumeric needs the whole text to be a single number, with only blanks or tabs
    // around it. Blanks inside, trailing letters, a separator or a value beyond double range make
    // it false.
    void isNumeric_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<double>("value"); // what Val reads from a numeric text
        QTest::newRow("empty") << u""_s << false << 0.0;
        QTest::newRow("blanks only") << u"   "_s << false << 0.0;
        QTest::newRow("digits") << u"12"_s << true << 12.0;
        QTest::newRow("blanks around") << u" 12 "_s << true << 12.0;
        QTest::newRow("tabs around") << u"\t7\t"_s << true << 7.0;
        QTest::newRow("blank inside") << u"1 2"_s << false << 0.0;
        QTest::newRow("negative decimal") << u"-1.5"_s << true << -1.5;
        QTest::newRow("plus point first") << u"+.5"_s << true << 0.5;
        QTest::newRow("point after digits") << u"1."_s << true << 1.0;
        QTest::newRow("point alone") << u"."_s << false << 0.0;
        QTest::newRow("sign alone") << u"-"_s << false << 0.0;
        QTest::newRow("exponent") << u"1e5"_s << true << 1e5;
        QTest::newRow("exponent without digits") << u"1e"_s << false << 0.0;
        // Val gives infinity for this text, but IsNumeric refuses it.
        QTest::newRow("beyond double") << u"1e400"_s << false << 0.0;
        QTest::newRow("hex") << u"&H1F"_s << true << 31.0;
        QTest::newRow("hex without digits") << u"&H"_s << false << 0.0;
        QTest::newRow("trailing letters") << u"12abc"_s << false << 0.0;
        QTest::newRow("thousands separator") << u"1,000"_s << false << 0.0;
        QTest::newRow("full-width digits") << u"１２"_s << false << 0.0;
    }
    void isNumeric()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QFETCH(double, value);
        QCOMPARE(vb::IsNumeric(text), numeric);
        if (numeric) // what IsNumeric accepts, Val reads whole
            QCOMPARE(vb::Val(text), value);
    }

    // A date needs a four-digit year, then month and day joined by - or /. A time of hours and
    // minutes, with seconds optional, may follow, and blanks around the text are allowed. Calendar
    // dates that cannot exist and times such as 24:00 or 9:60 are no date.
    void parseDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: not a date
        const QDateTime none;
        QTest::newRow("iso") << u"2009-01-01"_s << QDateTime(QDate(2009, 1, 1), QTime(0, 0));
        QTest::newRow("slashes, one digit") << u"2009/1/1"_s << QDateTime(QDate(2009, 1, 1), QTime(0, 0));
        QTest::newRow("blanks around") << u" 2023-3-5 "_s << QDateTime(QDate(2023, 3, 5), QTime(0, 0));
        QTest::newRow("leap day") << u"2024-02-29"_s << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
        QTest::newRow("no leap day") << u"2023-02-29"_s << none;
        QTest::newRow("february 30") << u"2023-02-30"_s << none;
        QTest::newRow("month 13") << u"2023-13-01"_s << none;
        QTest::newRow("day 0") << u"2023-01-00"_s << none;
        QTest::newRow("with minutes") << u"2023-3-5 14:07"_s << QDateTime(QDate(2023, 3, 5), QTime(14, 7));
        // More than one blank between the date and the time is accepted.
        QTest::newRow("with seconds") << u"2023/03/05  8:05:09"_s << QDateTime(QDate(2023, 3, 5), QTime(8, 5, 9));
        QTest::newRow("hour 24") << u"2023-3-5 24:00"_s << none;
        QTest::newRow("minute 60") << u"2023-3-5 9:60"_s << none;
        QTest::newRow("two-digit year") << u"23-3-5"_s << none;
        QTest::newRow("time alone") << u"12:30"_s << none;
        QTest::newRow("trailing text") << u"2023-3-5x"_s << none;
        QTest::newRow("words") << u"明天"_s << none;
        QTest::newRow("empty") << u""_s << none;
    }
    void parseDate()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = vb::ParseDate(text);
        // For every row ParseDate and IsDate must agree on whether the text is a date.
        QCOMPARE(parsed.has_value(), expected.isValid());
        QCOMPARE(vb::IsDate(text), expected.isValid());
        if (parsed)
            QCOMPARE(*parsed, expected);
    }

    // With US English as the default locale, ParseDate also reads that locale's month/day/year
    // form. A two-digit year 24 gives 2024 and 45 gives 1945, and ISO text is still read.
    void parseDateInLocaleShortFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("two-digit year in this century") << u"3/5/24"_s << QDate(2024, 3, 5);
        QTest::newRow("two-digit year in the last") << u"3/5/45"_s << QDate(1945, 3, 5);
        QTest::newRow("full year") << u"3/5/2024"_s << QDate(2024, 3, 5);
        QTest::newRow("impossible") << u"2/30/24"_s << QDate();
        QTest::newRow("iso still read") << u"2024-03-05"_s << QDate(2024, 3, 5);
    }
    void parseDateInLocaleShortFormat()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        // The default locale is put back before any QCOMPARE. A failed QCOMPARE returns from the
        // slot, and if the locale were restored after it, a failure would leave US English as the
        // default for every later test.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const auto parsed = vb::ParseDate(text);
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed)
            QCOMPARE(parsed->date(), expected);
    }

    // In these patterns 0 is a digit always written, # is a digit written only if needed, and the
    // integer part is never cut short, so 12345 with "0000" stays 12345. A pattern that is not
    // made of 0, # and at most one point gives the plain value, for example 1.5.
    void formatNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("four digits") << 7.0 << u"0000"_s << u"0007"_s;
        QTest::newRow("longer than pattern") << 12345.0 << u"0000"_s << u"12345"_s;
        QTest::newRow("eight digits") << 1.0 << u"00000000"_s << u"00000001"_s;
        QTest::newRow("two digits, 100") << 100.0 << u"00"_s << u"100"_s;
        QTest::newRow("two decimals") << 1.5 << u"0.00"_s << u"1.50"_s;
        // As a double, 2.675 lies just below 2.675, so rounding the binary value would give 2.67.
        // The expected 2.68 shows the rounding is done on the decimal form.
        QTest::newRow("rounding on decimal form") << 2.675 << u"0.00"_s << u"2.68"_s;
        QTest::newRow("carry through nines") << 9.995 << u"0.00"_s << u"10.00"_s;
        // Halves round away from zero: -0.125 becomes -0.13, and the next row rounds 0.005 up to
        // 0.01.
        QTest::newRow("half away from zero") << -0.125 << u"0.00"_s << u"-0.13"_s;
        QTest::newRow("half up to a cent") << 0.005 << u"0.00"_s << u"0.01"_s;
        // When a negative value rounds to zero, no minus sign is written.
        QTest::newRow("negative rounding to zero") << -0.001 << u"0.00"_s << u"0.00"_s;
        QTest::newRow("zero") << 0.0 << u"0.00"_s << u"0.00"_s;
        QTest::newRow("large") << 1234567.891 << u"0.00"_s << u"1234567.89"_s;
        QTest::newRow("no digit before point") << 0.5 << u"#.00"_s << u".50"_s;
        QTest::newRow("zero without integer digit") << 0.0 << u"#.00"_s << u".00"_s;
        QTest::newRow("negative without integer digit") << -0.5 << u"#.00"_s << u"-.50"_s;
        QTest::newRow("hash then zero") << 12.345 << u"#0.00"_s << u"12.35"_s;
        QTest::newRow("whole number half") << 2.5 << u"0"_s << u"3"_s;
        QTest::newRow("whole number negative half") << -2.5 << u"0"_s << u"-3"_s;
        QTest::newRow("optional decimal dropped") << 1.5 << u"0.0#"_s << u"1.5"_s;
        QTest::newRow("optional decimal kept") << 1.25 << u"0.0#"_s << u"1.25"_s;
        // Optional decimals that are dropped still leave the point, so 1 with "0.##" is "1.".
        QTest::newRow("point stays") << 1.0 << u"0.##"_s << u"1."_s;
        QTest::newRow("two points: no number pattern") << 1.5 << u"0.0.0"_s << u"1.5"_s;
        QTest::newRow("a point alone: no number pattern") << 1.5 << u"."_s << u"1.5"_s;
        QTest::newRow("other letters: no number pattern") << 1.5 << u"0.0x"_s << u"1.5"_s;
    }
    void formatNumber()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(vb::Format(value, pattern), expected);
    }

    // Text that IsNumeric accepts is formatted as its number, and text that ParseDate reads is
    // formatted as a date. Any other text, including "12abc" which Val would read as 12, comes
    // back unchanged.
    void formatText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("numeric text keeps zeros") << u"00000001"_s << u"00000000"_s << u"00000001"_s;
        QTest::newRow("numeric text padded") << u"888"_s << u"00000000"_s << u"00000888"_s;
        QTest::newRow("blanks around number") << u" 7 "_s << u"00"_s << u"07"_s;
        QTest::newRow("decimal text") << u"3.456"_s << u"0.00"_s << u"3.46"_s;
        QTest::newRow("empty") << u""_s << u"0.00"_s << u""_s;
        QTest::newRow("not a number") << u"abc"_s << u"0000"_s << u"abc"_s;
        QTest::newRow("leading number only") << u"12abc"_s << u"0000"_s << u"12abc"_s;
        QTest::newRow("date text") << u"2024-3-5"_s << u"YYYY-MM-DD"_s << u"2024-03-05"_s;
        QTest::newRow("not a date") << u"不是日期"_s << u"YYYY-MM-DD"_s << u"不是日期"_s;
    }
    void formatText()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(vb::Format(text, pattern), expected);
    }

    // Pattern letters are read regardless of case, and mm means minutes only after an hour or
    // before seconds; otherwise it is the month. n also means minutes. A lone y is the day of the
    // year, so 31 December of the leap year 2024 is day 366.
    void formatDate_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9));
        const QDateTime morning(QDate(2024, 12, 31), QTime(9, 5, 3));
        QTest::newRow("audit stamp") << afternoon << u"YYYY/MM/DD HH:mm:SS"_s << u"2024/03/05 14:07:09"_s;
        QTest::newRow("midnight stamp") << QDateTime(QDate(2024, 1, 2), QTime(0, 0)) << u"YYYY/MM/DD HH:mm:SS"_s
                                        << u"2024/01/02 00:00:00"_s;
        QTest::newRow("iso date") << afternoon << u"YYYY-MM-DD"_s << u"2024-03-05"_s;
        QTest::newRow("picker form") << afternoon << u"yyyy-MM-dd"_s << u"2024-03-05"_s;
        // Here mm stands between the year and the day and is read as the month, giving 12.
        QTest::newRow("chinese date") << morning << u"yyyy年mm月dd日"_s << u"2024年12月31日"_s;
        QTest::newRow("minutes after hour") << afternoon << u"hh:mm"_s << u"14:07"_s;
        QTest::newRow("minutes before seconds") << afternoon << u"mm:ss"_s << u"07:09"_s;
        QTest::newRow("n for minutes") << afternoon << u"yyyy-m-d h:nn"_s << u"2024-3-5 14:07"_s;
        QTest::newRow("short parts") << morning << u"m/d/yy h:m:s"_s << u"12/31/24 9:5:3"_s;
        QTest::newRow("day of year") << morning << u"y"_s << u"366"_s;
    }
    void formatDate()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(vb::Format(value, pattern), expected);
    }

    void formatDateOnly() { QCOMPARE(vb::Format(QDate(2024, 12, 31), u"yyyy年mm月dd日"_s), u"2024年12月31日"_s); }

    // Only the ASCII blank is trimmed. Tabs, line breaks and the full-width blank U+3000 stay, so
    // "\na " trims to "\na".
    void trim_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("both");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::newRow("blanks") << u"  a b  "_s << u"a b"_s << u"a b  "_s << u"  a b"_s;
        QTest::newRow("only blanks") << u"   "_s << u""_s << u""_s << u""_s;
        QTest::newRow("empty") << u""_s << u""_s << u""_s << u""_s;
        QTest::newRow("tabs stay") << u"\ta\t"_s << u"\ta\t"_s << u"\ta\t"_s << u"\ta\t"_s;
        QTest::newRow("line break stays") << u"\na "_s << u"\na"_s << u"\na "_s << u"\na"_s;
        QTest::newRow("full-width blank stays")
            << u"\u3000a\u3000"_s << u"\u3000a\u3000"_s << u"\u3000a\u3000"_s << u"\u3000a\u3000"_s;
    }
    void trim()
    {
        QFETCH(QString, text);
        QFETCH(QString, both);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QCOMPARE(vb::Trim(text), both);
        QCOMPARE(vb::LTrim(text), left);
        QCOMPARE(vb::RTrim(text), right);
    }

    // Valid pictures of every kind Qt reads: the five raster formats of the suite decode, the
    // others (text formats among them, and SVG, which opens the files it names) are no picture,
    // whatever the file is called.
    void pictureDecoderTakesTheSuitesRasterFormatsOnly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("decoded"); // empty: refused
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.setPixel(0, 1, qRgb(0, 0, 255));
        // The lambda encodes the 2×2 image in the named format with Qt's writer and returns the
        // bytes. The check in the test slot that Qt can read the bytes back catches a format that
        // wrote nothing.
        const auto written = [&image](const char* format) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter(&buffer, format).write(image);
            return bytes;
        };
        const QSize two(2, 2);
        QTest::newRow("bmp") << written("bmp") << two;
        QTest::newRow("png") << written("png") << two;
        QTest::newRow("jpeg") << written("jpeg") << two;
        QTest::newRow("ico") << written("ico") << two;
        // Qt writes no GIF: a one-pixel GIF89a by hand.
        QTest::newRow("gif") << QByteArray::fromHex("474946383961010001008000000000"
                                                    "00ffffff2c00000000010001000002"
                                                    "024401003b")
                             << QSize(1, 1);
        QTest::newRow("xpm") << QByteArray("/* XPM */\nstatic char *p[] = {\n\"2 2 2 1\",\n\"a c #FF0000\",\n"
                                           "\"b c #0000FF\",\n\"ab\",\n\"ba\"};\n")
                             << QSize();
        QTest::newRow("xbm") << QByteArray("#define p_width 2\n#define p_height 2\nstatic char p_bits[] = { 0x01, 0x02 };\n")
                             << QSize();
        QTest::newRow("pbm text") << QByteArray("P1\n2 2\n1 0\n0 1\n") << QSize();
        QTest::newRow("pgm") << written("pgm") << QSize();
        QTest::newRow("ppm") << written("ppm") << QSize();
        QTest::newRow("svg") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\">"
                                           "<rect width=\"2\" height=\"2\" fill=\"red\"/></svg>")
                             << QSize();
    }

    void pictureDecoderTakesTheSuitesRasterFormatsOnly()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, decoded);
        // Without Qt's SVG plugin, Qt itself cannot read the SVG row, and the fromData check below
        // would fail, so that row is skipped.
        if (QByteArrayView(QTest::currentDataTag()) == "svg" && !QImageReader::supportedImageFormats().contains("svg"))
            QSKIP("Qt's SVG image plugin is not installed");
        // A picture Qt itself reads, so that a refusal is the decoder's.
        QVERIFY(!QImage::fromData(bytes).isNull());

        // A null image becomes an empty QSize, which matches the column's empty value for a
        // refused picture.
        const auto sizeOf = [](const QImage& picture) { return picture.isNull() ? QSize() : picture.size(); };
        QCOMPARE(sizeOf(DecodePicture(bytes)), decoded);
        QTemporaryDir folder;
        // The file is named picture.png whatever its bytes are, so only the content can decide
        // whether it loads.
        QFile file(folder.filePath(QStringLiteral("picture.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // For the same bytes, loading from a file must give the same outcome as decoding from
        // memory.
        QCOMPARE(sizeOf(LoadPicture(file.fileName())), decoded);
    }

    // The tested full-width characters from ！ to ～ become their ASCII counterparts, so Ａ becomes A
    // and （ becomes (. U+3000 becomes a blank. ｟, just past ～, and half-width ｶ stay as they are.
    void halfWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letters and digits") << u"ＡＢＣ１２３ｘ"_s << u"ABC123x"_s;
        QTest::newRow("punctuation") << u"（１）！～"_s << u"(1)!~"_s;
        QTest::newRow("full-width blank") << u"a\u3000b"_s << u"a b"_s;
        QTest::newRow("chinese stays") << u"中文ｘ"_s << u"中文x"_s;
        QTest::newRow("beyond the block stays") << u"｟ｶ"_s << u"｟ｶ"_s;
        QTest::newRow("ascii stays") << u"ab 12"_s << u"ab 12"_s;
    }
    void halfWidth()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(vb::ToHalfWidth(text), expected);
    }

    // LenB counts two bytes per UTF-16 unit. AnsiLenB counts one byte for an ASCII character and
    // two for a Chinese one, so "a中" is 1 + 2 = 3.
    void byteLengths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lenB");
        QTest::addColumn<int>("ansiLenB");
        QTest::newRow("empty") << u""_s << 0 << 0;
        QTest::newRow("ascii") << u"ab"_s << 4 << 2;
        QTest::newRow("chinese") << u"中文"_s << 4 << 4;
        QTest::newRow("mixed") << u"a中"_s << 4 << 3;
    }
    void byteLengths()
    {
        QFETCH(QString, text);
        QFETCH(int, lenB);
        QFETCH(int, ansiLenB);
        QCOMPARE(vb::LenB(text), lenB);
        QCOMPARE(vb::AnsiLenB(text), ansiLenB);
    }

    // Padding appends width minus the byte length in blanks and never cuts the text. "01 经理" is 10
    // LenB bytes, so 30 − 10 = 20 blanks are added. Its AnsiLenB is 3 + 4 = 7, giving 30 − 7 = 23
    // blanks.
    void padToByteWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("blanksLenB");
        QTest::addColumn<int>("blanksAnsi");
        // A position "01 经理" and a department "0102 财务部" as the position lists show them.
        QTest::newRow("position part") << u"01 经理"_s << 30 << 20 << 23;
        QTest::newRow("department part") << u"0102 财务部"_s << 50 << 34 << 39;
        QTest::newRow("fifteen characters") << u"123456789012345"_s << 30 << 0 << 15;
        QTest::newRow("fourteen characters") << u"12345678901234"_s << 30 << 2 << 16;
        // Sixteen Chinese characters are 32 bytes by either count, which is past the width of 30,
        // so nothing is added.
        QTest::newRow("wider than width") << u"一二三四五六七八九十一二三四五六"_s << 30 << 0 << 0;
    }
    void padToByteWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, blanksLenB);
        QFETCH(int, blanksAnsi);
        QCOMPARE(vb::PadLenB(text, width), text + QString(blanksLenB, u' '));
        QCOMPARE(vb::PadAnsiLenB(text, width), text + QString(blanksAnsi, u' '));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestVbRuntime)
#include "test_vb_runtime.moc"
