#pragma once
// Font tables mixing simplified Chinese names with traditional ones and with names GBK lacks.
// A name's characters are written as \uN with their GBK form as the fallback, two bytes or one
// "?": so one entry ends with a skip count of 2 and the next may need 1, and the second byte of
// a traditional character is often ASCII (體 is F3 77, a "w" when it is read as a character).

#include <QStringList>
#include <QTest>

inline void AddMixedFontTables()
{
    using namespace Qt::StringLiterals;
    QTest::addColumn<QStringList>("fonts");
    QTest::newRow("simplified, then traditional") << QStringList{u"宋体"_s, u"細明體"_s};
    QTest::newRow("simplified, then every traditional name")
        << QStringList{u"黑体"_s, u"細明體"_s, u"新細明體"_s, u"標楷體"_s};
    QTest::newRow("traditional first") << QStringList{u"標楷體"_s, u"仿宋"_s, u"微軟正黑體"_s};
    QTest::newRow("a name outside GBK between") << QStringList{u"楷体"_s, u"굴림"_s, u"新細明體"_s, u"바탕"_s};
    QTest::newRow("Latin between, mixed in one name")
        << QStringList{u"宋体"_s, u"Arial"_s, u"細明體 Ext"_s, u"MS 標楷體"_s};
}
