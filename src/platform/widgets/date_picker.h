#pragma once
// VB's DTPicker over QDateEdit: a date typed or chosen from a calendar that drops down, shown
// in a display format of the dialog's choosing (Qt's format letters, "yyyy-MM-dd"), so what it
// shows does not follow the locale.
//
// Change is raised whenever the date changes, by the user or from code (SetValue), and not
// when the same date is set again — the rule of every control in events.h.

#include <QDate>
#include <QDateEdit>

class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    // A new picker shows today as "yyyy-MM-dd".
    explicit DatePicker(QWidget* parent = nullptr);

    QDate Value() const { return date(); }
    // An invalid date changes nothing.
    void SetValue(const QDate& value);

    QString CustomFormat() const { return displayFormat(); }
    void SetCustomFormat(const QString& format) { setDisplayFormat(format); }

signals:
    void Change();
};
