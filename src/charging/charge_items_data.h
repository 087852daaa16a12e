#pragma once
// The statements of the charge-item and deposit-item dialogs (frm收费项目设置, frm押金项目设置):
// the rows of SetupSFXM, found by their code DH, which is unique over charge and deposit items
// alike. Every value is bound.

#include "platform/db/error.h"

#include <QList>
#include <QString>
#include <optional>

// One item as the grid shows it; NULL texts read as empty.
struct ChargeItemRow {
    QString code;
    QString name;
    QString displayName;
    QString category;
    QString subject; // 对应科目
    QString billType;
    QString rate; // "0.00"; "0" for NULL
    QString taxSubject;
    QString remark;
};

// The five orders of the sort choice, in its order.
enum class ChargeItemOrder { Code, Name, Subject, Category, BillType };

enum class ChargeItemRows { All, DepositsOnly };

// Items by the length of the sort column, then by its value, then as they were added.
db::Result<QList<ChargeItemRow>> ReadChargeItems(ChargeItemRows rows, ChargeItemOrder order);

// What a save writes. A category or bill type without a value is left alone (the column's default
// in a new row, what the row held on an edit); an empty tax subject or remark is stored as NULL.
struct ChargeItemFields {
    QString name;
    QString displayName;
    std::optional<QString> category;
    QString subject;
    std::optional<QString> billType;
    double rate = 0;
    QString taxSubject;
    QString remark;
    bool deposit = false; // written as 1 when set, never reset here
};

db::Result<bool> ChargeItemCodeTaken(const QString& code);
db::Result<qint64> AddChargeItem(const QString& code, const ChargeItemFields& fields);
// Changes every field but the code of the item with that code. Both fail with
// Error::isRowNotFound, writing nothing, when the item has gone.
db::Status UpdateChargeItem(const QString& code, const ChargeItemFields& fields);
db::Status DeleteChargeItem(const QString& code);

// The code proposed for a new item: the largest code made of digits alone, by value, plus one,
// with at least two digits ("01" when there is none). Codes with other characters are passed
// over, so the proposal is never a code that is stored already and never fails on one.
db::Result<QString> NextChargeItemCode();
// The rule alone, over a list of codes.
QString NextItemCode(const QList<QString>& codes);
