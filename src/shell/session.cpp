#include "shell/session.h"

#include "platform/vb/format.h"
#include "platform/widgets/status_bar.h"

#include <QDateTime>

SessionRecord LoginSession;
bool gHasProjectRight = false;

void SessionRecord::clear() { *this = SessionRecord(); }

namespace {

// The session values in hand-over order; fields() and setFields() both follow it.
QString SessionRecord::* const kFieldOrder[SessionRecord::kFieldCount] = {
    &SessionRecord::gUserCode,
    &SessionRecord::gUserName,
    &SessionRecord::gDeptCode,
    &SessionRecord::gDeptName,
    &SessionRecord::gPositionCode,
    &SessionRecord::gPositionName,
    &SessionRecord::gDeptCategoryCode,
    &SessionRecord::gDeptCategoryName,
    &SessionRecord::gPositionCategoryCode,
    &SessionRecord::gPositionCategoryName,
};

} // namespace

QStringList SessionRecord::fields() const
{
    QStringList values;
    for (QString SessionRecord::*field : kFieldOrder)
        values.append(this->*field);
    return values;
}

void SessionRecord::setFields(const QStringList& values)
{
    for (int i = 0; i < kFieldCount; ++i)
        this->*kFieldOrder[i] = i < values.size() ? values.at(i) : QString();
}

std::optional<HandOver> ParseHandOver(const QString& commandLine)
{
    if (commandLine.isEmpty())
        return std::nullopt;
    const QStringList pieces = commandLine.split(QStringLiteral("【】"));
    if (pieces.size() < 2 || pieces.at(1).isEmpty())
        return std::nullopt;
    const QStringList fields = pieces.at(0).split(QStringLiteral("{}"));
    if (fields.size() < SessionRecord::kFieldCount)
        return std::nullopt;
    return HandOver{fields.mid(0, SessionRecord::kFieldCount), pieces.at(1)};
}

void ShowSessionInStatusBar(StatusBar& bar)
{
    ShowSessionInStatusBar(bar, LoginSession.gUserName, LoginSession.gDeptName, LoginSession.gPositionName);
}

QString OperatorStamp() { return vb::Format(QDateTime::currentDateTime(), QStringLiteral("YYYY/MM/DD HH:mm:SS")); }
