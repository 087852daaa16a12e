#include "platform/widgets/date_picker.h"

DatePicker::DatePicker(QWidget* parent) : QDateEdit(QDate::currentDate(), parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The calendar's range, not QDateEdit's default of 1752..9999 cut to the century.
    setMinimumDate(QDate(1900, 1, 1));
    setMaximumDate(QDate(9999, 12, 31));
    connect(this, &QDateEdit::dateChanged, this, [this] { emit Change(); });
}

void DatePicker::SetValue(const QDate& value)
{
    if (value.isValid())
        setDate(value);
}
