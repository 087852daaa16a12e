#pragma once
// Who is working under which post: the session record every dialog reads, and the host
// program's hand-over that can fill it from the command line.

#include <QString>
#include <QStringList>
#include <optional>

class StatusBar;

// The user code of the service account's login, which the permission gate exempts.
inline const QString kSuperUserCode = QStringLiteral("全权主管");

// Ten texts in a fixed order: the order of the hand-over's fields and of the login's posts.
struct SessionRecord {
    static constexpr int kFieldCount = 10;

    QString gUserCode; // employee number, or kSuperUserCode
    QString gUserName;
    QString gDeptCode;
    QString gDeptName;
    QString gPositionCode;
    QString gPositionName;
    QString gDeptCategoryCode;
    QString gDeptCategoryName;
    QString gPositionCategoryCode;
    QString gPositionCategoryName;

    void clear();
    // The fields in session order.
    QStringList fields() const;
    // Fills the fields in session order from the first ten values; missing values clear.
    void setFields(const QStringList& values);
};

extern SessionRecord LoginSession;

// True when the session's department and position hold the special permission "项目管理"
// (SetProjectManagementFlag); false until that runs.
extern bool gHasProjectRight;

// The session in a dialog's status bar: the operator's name, department and position in
// panels 2, 4 and 6 (a bar without panels first gets the eight-panel session layout).
void ShowSessionInStatusBar(StatusBar& bar);

// The operator stamp of the rows this program writes: now, as "YYYY/MM/DD HH:mm:SS". For data
// functions; a dialog never makes one.
QString OperatorStamp();

// The host program's hand-over: the command-line text split at "【】"; piece 0 split at "{}"
// gives the session fields, piece 1 is a complete connection string. Values are taken as they
// stand. Without ten fields in piece 0, or without a (non-empty) piece 1, there is no hand-over
// and the login dialog takes over.
struct HandOver {
    QStringList sessionFields; // the first ten fields of piece 0
    QString connectionString;
};
std::optional<HandOver> ParseHandOver(const QString& commandLine);
