#include "shell/session.h"

SessionRecord LoginSession;
bool gHasProjectRight = false;

void SessionRecord::clear()
{
    *this = SessionRecord();
}

QStringList SessionRecord::fields() const
{
    return {gUserCode,     gUserName,         gDeptCode,         gDeptName,
            gPositionCode, gPositionName,     gDeptCategoryCode, gDeptCategoryName,
            gPositionCategoryCode, gPositionCategoryName};
}

void SessionRecord::setFields(const QStringList& values)
{
    QString* targets[kFieldCount] = {&gUserCode,     &gUserName,         &gDeptCode,         &gDeptName,
                                     &gPositionCode, &gPositionName,     &gDeptCategoryCode, &gDeptCategoryName,
                                     &gPositionCategoryCode, &gPositionCategoryName};
    for (int i = 0; i < kFieldCount; ++i)
        *targets[i] = i < values.size() ? values.at(i) : QString();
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
