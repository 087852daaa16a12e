// The C library's words once Qt's Chinese texts are loaded, as the program loads them: Qt then
// words four numbers its own way, in Chinese, and every reason still comes back to its number,
// whether the words came from Qt, from std::error_code or from the C library, and whether the
// table behind it was made before the translation was loaded or after.

#include "limited_child.h"

#include "platform/ui/seams.h"
#include "platform/vb/system_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <system_error>

#include <locale.h>
#include <string.h>

QString qt_error_string(int errorCode);

namespace {

// Every number from 1 to 133 in every wording it reaches a box in, and a file that fails as Qt
// says it with the translation loaded: where any of them does not come back to its number's
// reason, a line saying which.
QStringList unreturnedReasons()
{
    QStringList unreturned;
    const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    for (int error = 1; error < 134; ++error) {
        const QString reason = vb::SystemErrorText(error);
        const QStringList wordings{qt_error_string(error),
                                   QString::fromStdString(std::make_error_code(std::errc(error)).message()),
                                   QString::fromLocal8Bit(::strerror_l(error, c))};
        for (const QString& words : wordings) {
            if (vb::ChineseSystemReason(words) != reason)
                unreturned << QStringLiteral("%1 “%2”: %3").arg(error).arg(words, vb::ChineseSystemReason(words));
        }
    }
    ::freelocale(c);
    QTemporaryDir folder;
    QFile missing(folder.filePath(QStringLiteral("none/x.txt")));
    if (missing.open(QIODevice::ReadOnly) || vb::FileErrorText(missing) != vb::SystemErrorText(ENOENT))
        unreturned << QStringLiteral("a missing file: ") + vb::FileErrorText(missing);
    return unreturned;
}

} // namespace

class TestSystemReasonsInChinese : public QObject {
    Q_OBJECT

private slots:
    // Run first, so that the table is not made yet when the child starts: the child loads the
    // translation and then makes it.
    void theTableMadeAfterTheTranslationIsLoaded()
    {
        const ChildRun run = RunInChild({}, [] {
            if (!ui::LoadChineseToolkitTexts())
                return QByteArray("Qt's Chinese texts are missing (tools/install-deps installs them)");
            if (qt_error_string(EACCES) == QLatin1String("Permission denied"))
                return QByteArray("Qt's translation does not word EACCES");
            return unreturnedReasons().join(u'\n').toUtf8();
        });
        QVERIFY2(run.ran, qPrintable(QStringLiteral("the child ended by signal %1").arg(run.signal)));
        QVERIFY2(run.said.isEmpty(), run.said.constData());
    }

    void theTableMadeBeforeTheTranslationIsLoaded()
    {
        QCOMPARE(vb::ChineseSystemReason(QStringLiteral("Permission denied")), vb::SystemErrorText(EACCES));
        QVERIFY2(ui::LoadChineseToolkitTexts(), "Qt's Chinese texts are missing (tools/install-deps installs them)");
        QVERIFY(qt_error_string(EACCES) != QLatin1String("Permission denied"));
        const QStringList unreturned = unreturnedReasons();
        QVERIFY2(unreturned.isEmpty(), qPrintable(unreturned.join(u'\n')));
    }
};

QTEST_MAIN(TestSystemReasonsInChinese)
#include "test_system_reasons_in_chinese.moc"
