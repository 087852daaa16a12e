#include "platform/widgets/status_bar.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
QStringList Texts(const StatusBar& bar)
{
    QStringList texts;
    for (int i = 1; i <= bar.PanelCount(); ++i)
        texts << bar.PanelText(i);
    return texts;
}

// The date as a date panel shows it; read before and after, so a test running over midnight
// still has the right one among the two.
QStringList Today() { return {QDate::currentDate().toString(u"yyyy-MM-dd"_s)}; }
} // namespace

class TestStatusBar : public QObject {
    Q_OBJECT
private slots:
    void sessionLayoutOnAnEmptyBar()
    {
        // Whatever the locale says, the date reads YYYY-MM-DD and the time HH:MM:SS.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QStringList dates = Today();
        StatusBar bar;
        ShowSessionInStatusBar(bar, u"张三"_s, u"财务部"_s, u"出纳"_s);
        dates += Today();
        const QStringList texts = Texts(bar);
        QCOMPARE(texts.size(), 8);
        QCOMPARE(texts.mid(0, 6), (QStringList{u"操作员"_s, u"张三"_s, u"部门"_s, u"财务部"_s, u"岗位"_s, u"出纳"_s}));
        QVERIFY2(dates.contains(texts[6]), qPrintable(texts[6]));
        QVERIFY2(QRegularExpression(u"^\\d\\d:\\d\\d:\\d\\d$"_s).match(texts[7]).hasMatch(), qPrintable(texts[7]));
        QLocale::setDefault(QLocale::system());
    }

    void aDialogsOwnLayoutKeepsItsPanels()
    {
        // Nine panels: the session, the dialog's mode, then date and time.
        StatusBar bar;
        for (const QString& caption : {u"操作员"_s, QString(), u"部门"_s, QString(), u"岗位"_s, QString(), u"新增"_s})
            bar.AddPanel(caption);
        bar.AddPanel(QString(), StatusBar::PanelStyle::Date);
        bar.AddPanel(QString(), StatusBar::PanelStyle::Time);
        ShowSessionInStatusBar(bar, u"张三"_s, u"财务部"_s, u"出纳"_s);
        QCOMPARE(bar.PanelCount(), 9);
        QCOMPARE(Texts(bar).mid(0, 7),
                 (QStringList{u"操作员"_s, u"张三"_s, u"部门"_s, u"财务部"_s, u"岗位"_s, u"出纳"_s, u"新增"_s}));
        bar.SetPanelText(7, u"修正"_s); // the mode the dialog reads back
        QCOMPARE(bar.PanelText(7), u"修正"_s);
    }

    void departmentAndPositionForm()
    {
        StatusBar bar;
        ShowDeptPositionInStatusBar(bar, u"财务部"_s, u"出纳"_s);
        QCOMPARE(bar.PanelCount(), 7);
        QCOMPARE(Texts(bar).mid(0, 5), (QStringList{u"部门"_s, u" 财务部"_s, u"岗位"_s, u" 出纳"_s, QString()}));
    }

    void panelNumbersOutsideTheBarAreHarmless()
    {
        StatusBar bar;
        bar.AddPanel(u"提示"_s);
        bar.SetPanelText(0, u"x"_s);
        bar.SetPanelText(2, u"x"_s);
        QCOMPARE(bar.PanelText(0), QString());
        QCOMPARE(bar.PanelText(2), QString());
        QCOMPARE(Texts(bar), QStringList{u"提示"_s});
    }
};

QTEST_MAIN(TestStatusBar)
#include "test_status_bar.moc"
