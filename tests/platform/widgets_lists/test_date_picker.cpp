/*
 * Checks two things of DatePicker: its text keeps the year-month-day form, or a custom format once
 * one is set, even with the default locale set to US English, which is put back to the system's at
 * the end; and Change is raised only when the date really changes, from code or from the Down key
 * on the day section.
 */
#include "platform/widgets/date_picker.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestDatePicker : public QObject {
    Q_OBJECT
private slots:
    void showsItsFormatWhateverTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        DatePicker picker;
        QVERIFY(picker.calendarPopup());
        picker.SetValue(QDate(2009, 1, 5));
        QCOMPARE(picker.text(), u"2009-01-05"_s);
        picker.SetCustomFormat(u"yyyy年MM月dd日"_s);
        QCOMPARE(picker.text(), u"2009年01月05日"_s);
        QLocale::setDefault(QLocale::system());
    }

    void raisesChangeOnlyWhenTheDateChanges()
    {
        DatePicker picker;
        QCOMPARE(picker.Value(), QDate::currentDate());
        QSignalSpy changes(&picker, &DatePicker::Change);
        picker.SetValue(QDate(2020, 2, 29));
        picker.SetValue(QDate(2020, 2, 29));
        // An invalid date leaves the value as it was and raises nothing.
        picker.SetValue(QDate());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(picker.Value(), QDate(2020, 2, 29));

        // Typing a day is the user's change.
        picker.setFocus();
        picker.setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClick(&picker, Qt::Key_Down);
        QCOMPARE(picker.Value(), QDate(2020, 2, 28));
        QCOMPARE(changes.size(), 2);
    }
};

QTEST_MAIN(TestDatePicker)
#include "test_date_picker.moc"
