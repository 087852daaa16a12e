#pragma once
// The one database connection that all dialogs share, and the string it was opened with.

#include "platform/db/connection.h"

#include <QString>

// Never absent: before the first OpenConnection it is a connection that is not open.
extern db::Connection& gConn;
// The connection string gConn is opened with; empty until the hand-over or the login sets it.
extern QString gConnString;

// Opens gConn anew with gConnString (connect timeout 30 s, no command timeout), dropping the
// connection it had. On failure shows "错误信息：" and the error's description (information
// icon, title "信息文本") and returns false.
bool OpenConnection();

// Makes sure gConn can be used before a dialog reads from it: a healthy connection is left
// alone (other dialogs are using it); a closed or lost one is opened again with gConnString.
// A failure is returned for the calling handler to report.
db::Status ReopenConnection();
