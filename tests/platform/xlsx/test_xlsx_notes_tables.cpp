// Notes and tables around the list: what goes with the cleared cells, what stays beside them, and
// the tables that follow the list or stand in its way.

#include "export_test_support.h"

using namespace xlsx;
using namespace export_test;
using xlsx_test::ReadSheet;
using xlsx_test::WorkbookReader;

namespace {

// Row and column (from 1) of a cell named as "F3".
std::pair<int, int> cellNumbers(const QString& cell)
{
    // Letters are read as capitals in base 26 with A as 1, then the digits after them give the
    // row. For "F3", F gives column 6 and the loop stops at index 1, so the row is "3" and the
    // result is {3, 6}. "XFD1048576" gives column (24·26+6)·26+4 = 16384. A name with no digits,
    // such as "F", gives row 0.
    int column = 0;
    qsizetype i = 0;
    for (; i < cell.size() && cell[i].isLetter(); ++i)
        column = column * 26 + (cell[i].unicode() - u'A' + 1);
    // The row comes first and the column second, which is the order structured bindings at the
    // call sites unpack.
    return {cell.mid(i).toInt(), column};
}

// A legacy drawing as Excel writes it: the shape type of notes, a shape for each note, anchored by
// the row and column it names (from 0), and after them the form controls `others` ("Button",
// "Checkbox") over the list, whose labels are HTML: a button's breaks its line with an unclosed
// "<br>", so that no XML reader reads the drawing.
QByteArray notesDrawing(const QStringList& notes, const QStringList& others = {})
{
    // The layout header and the note shape type _x0000_t202 are always written, even when there
    // are no notes, so an empty list still gives a drawing with a root element.
    QByteArray vml = "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\"\n xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
                     " xmlns:x=\"urn:schemas-microsoft-com:office:excel\">\n <o:shapelayout v:ext=\"edit\">\n"
                     "  <o:idmap v:ext=\"edit\" data=\"1\"/>\n </o:shapelayout><v:shapetype id=\"_x0000_t202\" "
                     "coordsize=\"21600,21600\" o:spt=\"202\"\n  path=\"m,l,21600r21600,l21600,xe\">\n"
                     "  <v:stroke joinstyle=\"miter\"/>\n  <v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/>\n"
                     " </v:shapetype>";
    // One counter serves notes and other controls alike. Shape ids run _x0000_s1025, _x0000_s1026,
    // … and z-indexes 1, 2, … across both loops, with the notes first.
    int shape = 0;
    // This opens a v:shape element and leaves it open: each caller appends the body and its own
    // closing tag. The third shape made gets id _x0000_s1027 and z-index 3.
    const auto start = [&](const char* type, const QByteArray& style, const QByteArray& rest) {
        ++shape;
        vml += "<v:shape id=\"_x0000_s" + QByteArray::number(1024 + shape) + "\" type=\"#" + type
             + "\" style='position:absolute;\n  " + style + ";z-index:" + QByteArray::number(shape) + "' " + rest + ">\n";
    };
    // Each note becomes a hidden comment box whose anchor numbers are fixed; only its x:Row and
    // x:Column differ from one note to the next.
    for (const QString& note : notes) {
        // The cell name is turned into row and column counted from 1. The shape stores them
        // counted from 0 below.
        const auto [row, column] = cellNumbers(note);
        start("_x0000_t202", "margin-left:107.25pt;margin-top:1.5pt;width:108pt;height:59.25pt;\n  visibility:hidden",
              "fillcolor=\"#ffffe1\" o:insetmode=\"auto\"");
        // Row and Column are written from 0, so B2 becomes Row 1, Column 1 and F3 becomes Row 2,
        // Column 5. Tests that replace "<x:Row>1</x:Row>" in a drawing of B2 and F3 therefore
        // reach only B2's shape.
        vml += "  <v:fill color2=\"#ffffe1\"/>\n  <v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>\n"
               "  <v:path o:connecttype=\"none\"/>\n  <v:textbox style='mso-direction-alt:auto'>\n"
               "   <div style='text-align:left'></div>\n  </v:textbox>\n  <x:ClientData ObjectType=\"Note\">\n"
               "   <x:MoveWithCells/>\n   <x:SizeWithCells/>\n   <x:Anchor>\n    2, 15, 0, 10, 4, 15, 4, 4</x:Anchor>\n"
               "   <x:AutoFill>False</x:AutoFill>\n   <x:Row>"
             + QByteArray::number(row - 1) + "</x:Row>\n   <x:Column>" + QByteArray::number(column - 1)
             + "</x:Column>\n  </x:ClientData>\n </v:shape>";
    }
    // The control shape type is written once, after every note shape, and only when there are
    // controls.
    if (!others.isEmpty())
        vml += "<v:shapetype id=\"_x0000_t201\" coordsize=\"21600,21600\" o:spt=\"201\"\n"
               "  path=\"m,l,21600r21600,l21600,xe\">\n  <v:stroke joinstyle=\"miter\"/>\n"
               "  <v:path shadowok=\"f\" o:extrusionok=\"f\" strokeok=\"f\" fillok=\"f\" o:connecttype=\"rect\"/>\n"
               "  <o:lock v:ext=\"edit\" shapetype=\"t\"/>\n </v:shapetype>";
    // "Button" gets the button attributes, label and macro; any other word is written with the
    // check box attributes and label, with the word itself as ObjectType.
    for (const QString& other : others) {
        const bool button = other == u"Button";
        start("_x0000_t201", "margin-left:48pt;margin-top:30pt;width:72pt;height:30pt;mso-wrap-style:tight",
              button ? "o:button=\"t\" fillcolor=\"buttonFace [67]\" strokecolor=\"windowText [64]\" o:insetmode=\"auto\""
                     : "filled=\"f\" fillcolor=\"window [65]\" stroked=\"f\" strokecolor=\"windowText [64]\" "
                       "o:insetmode=\"auto\"");
        // A button's fill marks it clickable, while the check box is unfilled and instead gets a
        // path element.
        vml += button ? "  <v:fill color2=\"buttonFace [67]\" o:detectmouseclick=\"t\"/>\n"
                      : "  <v:path shadowok=\"t\" strokeok=\"t\" fillok=\"t\"/>\n";
        vml += "  <o:lock v:ext=\"edit\" rotation=\"t\"/>\n  <v:textbox style='mso-direction-alt:auto' o:singleclick=\"f\">\n";
        // The button label's "<br>" is never closed, so a drawing with a button is not well-formed
        // XML. The check box label holds only text and a font element.
        vml += button
                 ? "   <div style='text-align:center'><font face=\"Calibri\" size=\"220\" color=\"#000000\">Line1<br>\n"
                   "Line2</font></div>\n"
                 : "   <div style='text-align:left'><font face=\"Segoe UI\" size=\"160\" color=\"#000000\">Check Box "
                   "1</font></div>\n";
        // The control's name goes into ObjectType byte for byte as Latin-1, so "Checkbox" appears
        // exactly as passed.
        vml += "  </v:textbox>\n  <x:ClientData ObjectType=\"" + other.toLatin1()
             + "\">\n   <x:Anchor>\n    1, 0, 2, 0, 2, 48, 3, 0</x:Anchor>\n";
        // The button carries a macro reference and centred text, and the check box carries its own
        // flags. Neither has Row or Column elements, so a control can't be taken for a note by its
        // cell.
        vml += button ? "   <x:PrintObject>False</x:PrintObject>\n   <x:AutoFill>False</x:AutoFill>\n"
                        "   <x:FmlaMacro>[0]!Button1_Click</x:FmlaMacro>\n   <x:TextHAlign>Center</x:TextHAlign>\n"
                        "   <x:TextVAlign>Center</x:TextVAlign>\n"
                      : "   <x:AutoFill>False</x:AutoFill>\n   <x:AutoLine>False</x:AutoLine>\n"
                        "   <x:TextVAlign>Center</x:TextVAlign>\n   <x:NoThreeD/>\n";
        vml += "  </x:ClientData>\n </v:shape>";
    }
    // Shapes are joined with no separator between a closing tag and the next opening one. Tests
    // rely on this when they search for "</x:ClientData>\n </v:shape><v:shape".
    return vml + "</xml>";
}

} // namespace

// Qt Test runs each slot ending in _data first to fill a table of rows, then runs the matching
// slot once per row, with QFETCH reading that row's columns.
class TestXlsxNotesTables : public QObject {
    Q_OBJECT

private slots:
    void notesGoWithTheirCells_data();
    void notesGoWithTheirCells();
    void tableColumnsFollowTheCaptions_data();
    void tableColumnsFollowTheCaptions();
    void notesBesideTheClearedCellsStay_data();
    void notesBesideTheClearedCellsStay();
    void notesThatCannotBeToldApart_data();
    void notesThatCannotBeToldApart();
    void tableNamedAloneIsRead_data();
    void tableNamedAloneIsRead();
    void tablesFollowTheList_data();
    void tablesFollowTheList();
    void tablesInTheWayAreRefused_data();
    void tablesInTheWayAreRefused();

private:
    QTemporaryDir m_scratch;
};

// Each word of vmlShapes becomes one shape. Every note is placed on B2, which lies on the old
// cells, so all notes are expected to go.
void TestXlsxNotesTables::notesGoWithTheirCells_data()
{
    // The old list's notes, in the forms Excel keeps them: they go with the cells, their parts
    // and relationships with them; a drawing that also holds form controls stays.
    QTest::addColumn<QString>("vmlShapes"); // the ObjectType of each shape of the legacy drawing
    QTest::addColumn<bool>("threaded");     // the notes have threaded comments too
    QTest::addColumn<QStringList>("kept");  // the parts that stay of the notes' drawing and notes
    // The two notes are both on B2. With no other shapes left, the drawing, the notes part and
    // their links all disappear.
    QTest::newRow("notes") << "Note Note" << false << QStringList();
    // The threaded comments part goes with the notes, and so does its relationship, rId3.
    QTest::newRow("notes with threaded comments") << "Note" << true << QStringList();
    // The check box keeps the drawing alive, so only the drawing remains linked and the notes part
    // goes.
    QTest::newRow("notes beside a check box")
        << "Note Checkbox" << false << QStringList{QStringLiteral("xl/drawings/vmlDrawing9.vml")};
}

// The workbook is built by hand with a drawing, a notes part and optionally threaded comments, all
// linked from Sheet1. A cell is then written and the test checks what remains.
void TestXlsxNotesTables::notesGoWithTheirCells()
{
    QFETCH(QString, vmlShapes);
    QFETCH(bool, threaded);
    QFETCH(QStringList, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QStringList notes;
    QStringList others;
    // A "Note" word adds the cell name "B2" to the notes, while any other word is passed on as a
    // control type.
    for (const QString& type : vmlShapes.split(u' '))
        (type == u"Note" ? notes : others).append(type == u"Note" ? QStringLiteral("B2") : type);
    const QByteArray vml = notesDrawing(notes, others);
    // A template with %1, %2 and %3 as placeholders. link replaces them in a fresh copy each time,
    // so the template stays reusable.
    const QByteArray relationship = "<Relationship Id=\"rId%1\" Type=\"%2\" Target=\"%3\"/>";
    const auto link = [&](int id, const char* type, const char* target) {
        return QByteArray(relationship).replace("%1", QByteArray::number(id)).replace("%2", type).replace("%3", target);
    };
    // rId1 links the drawing, which legacyDrawing on the sheet names, and rId2 links the notes.
    // The closing tag is appended later, once the optional threaded link has been added.
    QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        + link(1, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing",
               "../drawings/vmlDrawing9.vml")
        + link(2, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments", "../comments9.xml");
    // Typed one by one as LibreOffice types them, the sheet's relationships part too.
    QByteArray types =
        "<Override PartName=\"/xl/comments9.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/>"
        "<Override PartName=\"/xl/drawings/vmlDrawing9.vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
        "<Override PartName=\"/xl/worksheets/_rels/sheet1.xml.rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>";
    // Part paths are relative to the package root. This map is later walked to check each part's
    // fate, with .rels parts skipped.
    QMap<QString, QByteArray> parts{
        {QStringLiteral("xl/drawings/vmlDrawing9.vml"), vml},
        {QStringLiteral("xl/comments9.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors><author>甲</author></authors><commentList><comment ref=\"B2\" authorId=\"0\"><text><t>旧的批注</t></text></comment></commentList></comments>"}};
    // With threads there is a third relationship, a content-type override and the threaded part,
    // all of which must go with the notes.
    if (threaded) {
        rels += link(3, "http://schemas.microsoft.com/office/2017/10/relationships/threadedComment",
                     "../threadedComments/threadedComment9.xml");
        types += "<Override PartName=\"/xl/threadedComments/threadedComment9.xml\" ContentType=\"application/vnd.ms-excel.threadedcomments+xml\"/>";
        parts.insert(
            QStringLiteral("xl/threadedComments/threadedComment9.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<ThreadedComments xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments\"><threadedComment ref=\"B2\" id=\"{00000000-0001-0000-0000-000000000000}\"><text>旧的批注</text></threadedComment></ThreadedComments>");
    }
    parts.insert(QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"), rels + "</Relationships>");
    // The sheet holds the old cells and names the drawing through rId1. The content types list
    // each part one by one, including the sheet's relationships part.
    QVERIFY(workbookWithSheet(path, kWorksheetHead + kOldCells + "<legacyDrawing r:id=\"rId1\"/></worksheet>", parts,
                              types));
    // This reader is kept from before the write so the content types can be compared afterwards.
    WorkbookReader before;
    QVERIFY(before.open(path));

    // Exporting a single cell at row 1, column 1 replaces the old cells, and the test expects the
    // notes on B2 to go with them.
    Sheet sheet(QStringLiteral("Sheet1"));
    sheet.setText(1, 1, QStringLiteral("新"));
    const WriteResult result = writeSheet(path, sheet);
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    // Relationship parts are skipped here and checked on their own below.
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        if (it.key().endsWith(QLatin1String(".rels")))
            continue;
        // A part survives only if the row listed it in kept.
        QCOMPARE(after.parts().contains(it.key()), kept.contains(it.key()));
        // A content type is expected only for a kept part that was typed before. The closing quote
        // makes the search match the whole PartName value, not a longer name that starts with it.
        QCOMPARE(after.parts().value(QStringLiteral("[Content_Types].xml")).contains(it.key().toUtf8() + '"'),
                 kept.contains(it.key())
                     && before.parts().value(QStringLiteral("[Content_Types].xml")).contains(it.key().toUtf8() + '"'));
    }
    // The reader resolves relationship targets to package paths, so they can be compared with the
    // kept part paths directly.
    QStringList links;
    for (const auto& r : after.relationshipsOf(sheetPart))
        links.append(r.target);
    QCOMPARE(links, kept);
    // The sheet still names a drawing only when some drawing part remains.
    QCOMPARE(after.topElements(sheetPart).contains(QStringLiteral("legacyDrawing")), !kept.isEmpty());
    QCOMPARE(after.unlinkedParts(), QStringList());
    QCOMPARE(after.danglingRelationships(), QStringList());
    // When nothing is left to link, the sheet's relationships part must be removed rather than
    // left empty.
    QCOMPARE(after.parts().contains(QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels")), !kept.isEmpty());
    QCOMPARE(typedButMissing(after), QStringList());
}

void TestXlsxNotesTables::tableColumnsFollowTheCaptions_data()
{
    // A table over A1:C3 whose columns are named `names`; the export writes `captions` into A1:C1
    // (an empty one: nothing). The columns take the names Excel would give them, and the header
    // cells show them.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<bool>("headerRow");
    QTest::addColumn<QStringList>("expected");
    // Turns UTF-8 literals into a QStringList, so the rows can be written with Chinese text.
    const auto list = [](std::initializer_list<const char*> items) {
        QStringList l;
        for (const char* i : items)
            l.append(QString::fromUtf8(i));
        return l;
    };
    QTest::newRow("the same captions") << list({"编号", "名称", "金额"}) << list({"编号", "名称", "金额"}) << true
                                       << list({"编号", "名称", "金额"});
    QTest::newRow("a caption changed") << list({"编号", "名称", "金额"}) << list({"编号", "名称", "合计"}) << true
                                       << list({"编号", "名称", "合计"});
    QTest::newRow("captions in another order")
        << list({"a", "b", "c"}) << list({"c", "a", "b"}) << true << list({"c", "a", "b"});
    // A caption that repeats an earlier one gets "2" appended: "a", "a" becomes "a", "a2".
    QTest::newRow("a caption another column has")
        << list({"a", "b", "c"}) << list({"a", "a", "c"}) << true << list({"a", "a2", "c"});
    // Names are compared without regard to letter case, so "amount" clashes with "Amount" and
    // becomes "amount2".
    QTest::newRow("a caption in another letter case")
        << list({"a", "b", "c"}) << list({"Amount", "amount", "c"}) << true << list({"Amount", "amount2", "c"});
    // An empty header cell gets a generated name made of a fixed prefix and the column's position,
    // here 2.
    QTest::newRow("a header cell left empty")
        << list({"a", "b", "c"}) << list({"a", "", "c"}) << true << list({"a", "列2", "c"});
    // The empty second column takes the generated name "列2". The first column's caption, which is
    // the same text, then clashes and gets "2" appended, giving "列22".
    QTest::newRow("a caption like a name Excel gives")
        << list({"a", "b", "c"}) << list({"列2", "", "c"}) << true << list({"列22", "列2", "c"});
    // A caption that looks like a number stays text, even though the cell is given the number
    // format "0".
    QTest::newRow("a number as caption") << list({"a", "b", "c"}) << list({"a", "2024", "c"}) << true
                                         << list({"a", "2024", "c"});
    // Without a header row, row 1 is data, so the column names stay as they were and the cells
    // show the captions as written.
    QTest::newRow("a table without a header row")
        << list({"a", "b", "c"}) << list({"x", "y", "z"}) << false << list({"a", "b", "c"});
    // Set in the column's tag as it came: what XML marks, and the blanks a reader would make
    // spaces, written as references.
    QTest::newRow("captions of markup characters and blanks")
        << list({"a", "b", "c"}) << list({"A&B <c>", "引\"号'", "行\n二\t列"}) << true
        << list({"A&B <c>", "引\"号'", "行\n二\t列"});
}

// Each row builds a table over A1:C3 with a header row in row 1 that matches its names. The
// captions are then exported into row 1, and the test compares the column names the table ends up
// with.
void TestXlsxNotesTables::tableColumnsFollowTheCaptions()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, captions);
    QFETCH(bool, headerRow);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QByteArray table =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"1\" name=\"表1\" displayName=\"表1\" ref=\"A1:C3\"";
    // headerRowCount="0" is added only for the headerless case. Otherwise the attribute is absent,
    // which means a header row.
    table += headerRow ? "" : " headerRowCount=\"0\"";
    table += "><tableColumns count=\"3\">";
    QByteArray cells = "<sheetData><row r=\"1\">";
    // Column ids run from 1, and each header cell holds the same text as its column name, so the
    // file starts out consistent.
    for (int c = 0; c < 3; ++c) {
        table += "<tableColumn id=\"" + QByteArray::number(c + 1) + "\" name=\"" + names[c].toUtf8() + "\"/>";
        cells += "<c r=\"" + columnName(c + 1).toLatin1() + "1\" t=\"inlineStr\"><is><t>" + names[c].toUtf8()
               + "</t></is></c>";
    }
    table += "</tableColumns><tableStyleInfo name=\"TableStyleMedium9\" showRowStripes=\"1\"/></table>";
    // C3 holds a value so the old data reaches the table's last row.
    cells += "</row><row r=\"3\"><c r=\"C3\"><v>1</v></c></row></sheetData>";
    QVERIFY(workbookWithSheet(
        path, kWorksheetHead + cells + "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts></worksheet>",
        {{QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/table\" Target=\"../tables/table1.xml\"/></Relationships>"},
         {QStringLiteral("xl/tables/table1.xml"), table}},
        "<Override PartName=\"/xl/tables/table1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/>"));

    Sheet sheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < 3; ++c) {
        // Empty captions are left out, so that header cell is not written at all. Written captions
        // get number format "0" to check that a header cell still comes out as text.
        if (!captions[c].isEmpty()) {
            sheet.setStyle(1, c + 1, Style{.numberFormat = QStringLiteral("0")});
            sheet.setText(1, c + 1, captions[c]);
        }
    }
    // Writing A3 makes the list end on row 3, so the table's range need not change and only the
    // names are under test.
    sheet.setText(3, 1, QStringLiteral("1")); // the list ends where the table did

    const WriteResult result = writeSheet(path, sheet);
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    const QByteArray newTable = after.parts().value(QStringLiteral("xl/tables/table1.xml"));
    // The name attributes are taken in document order, so the order of the columns matters as well
    // as their text.
    QCOMPARE(attributesOf(newTable, QStringLiteral("tableColumn"), QStringLiteral("name")), expected);
    // When no name changes, the table part must come out byte for byte as it went in.
    if (expected == names)
        QCOMPARE(newTable, table);
    QCOMPARE(after.relationshipsOf(QStringLiteral("xl/worksheets/sheet1.xml")).value(0).target,
             QStringLiteral("xl/tables/table1.xml"));
    const auto written = after.sheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < 3; ++c) {
        const xlsx_test::ReadCell cell = written->cells.value(columnName(c + 1) + u'1');
        // In the headerless case, an empty caption means the cell was not written, so its value is
        // expected to be empty.
        if (!headerRow) {
            QCOMPARE(cell.value, captions[c]);
            continue;
        }
        QCOMPARE(cell.value, expected[c]);
        // The header cell is checked as an inline string, even for the "2024" caption with its
        // number format.
        QCOMPARE(cell.type, QStringLiteral("inlineStr")); // a table's header cell holds text
    }
}

// --- Notes beside the cleared cells, and what the user protected --------------------------------

void TestXlsxNotesTables::notesBesideTheClearedCellsStay_data()
{
    // The old cells reach from A1 to D8. The notes on them go with them, their shapes and threads
    // too; the others stay with theirs, and the validation on the same cells agrees with them.
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("others"); // other objects of the drawing
    QTest::addColumn<bool>("threaded");
    QTest::addColumn<QByteArray>("merges");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QByteArray>("oldCells");
    // Splits a space-separated list, dropping empty pieces, so "" gives an empty list.
    const auto cells = [](const char* list) { return QString::fromLatin1(list).split(u' ', Qt::SkipEmptyParts); };
    // Bundles the columns into one call. oldCells defaults to the usual old cells, which reach
    // from A1 to D8.
    const auto row = [&](const char* name, const char* notes, const QStringList& others, bool threaded,
                         const QByteArray& merges, const char* kept, const QByteArray& oldCells = kOldCells) {
        QTest::newRow(name) << cells(notes) << others << threaded << merges << cells(kept) << oldCells;
    };
    const QStringList checkBox{QStringLiteral("Checkbox")};
    const QStringList button{QStringLiteral("Button")};
    // B2 lies inside A1:D8 and goes, while F3 is beyond column D and stays.
    row("a note right of the list", "B2 F3", {}, false, {}, "F3");
    row("a note below the list", "A9 B2", {}, false, {}, "A9");
    // D8 is the corner of the old cells and goes, while E9 is one row and one column beyond it and
    // stays.
    row("a note diagonally beyond the list", "D8 E9", {}, false, {}, "E9");
    // XFD1048576 is the sheet's last cell, so a note there must be kept and read correctly.
    row("notes beside the list only", "F1 A20 XFD1048576", {}, false, {}, "F1 A20 XFD1048576");
    row("notes on the list only", "A1 D8", {}, false, {}, "");
    // The merge E1:F2 touches the old cells, so the cleared area widens to column F: F2 goes and
    // G2 stays.
    row("a merged block widens the cleared cells", "F2 G2", {}, false,
        "<mergeCells count=\"1\"><mergeCell ref=\"E1:F2\"/></mergeCells>", "G2");
    // Threaded comments follow their notes: B2's thread and its reply go, while the threads on F3
    // and C9 stay.
    row("threads beside the list", "B2 F3 C9", {}, true, {}, "F3 C9");
    row("threads on the list only", "B2 C3", {}, true, {}, "");
    row("a note beside the list and a check box", "B2 F3", checkBox, false, {}, "F3");
    row("a note on the list and a check box", "B2", checkBox, false, {}, "");
    // Excel writes a line break of a form control's label as HTML does, unclosed.
    row("a note beside the list and a button of two lines", "B2 F3", button, false, {}, "F3");
    row("a note on the list and a button of two lines", "B2", button, false, {}, "");
    // With no old cells, nothing is cleared and every note stays.
    row("notes on a list sheet without cells", "B2 F3", {}, false, {}, "B2 F3", "<sheetData/>");
    // A merge over an empty sheet doesn't widen anything either, so both notes still stay.
    row("notes and a merge on a list sheet without cells", "B2 F3", {}, false,
        "<mergeCells count=\"1\"><mergeCell ref=\"A1:C1\"/></mergeCells>", "B2 F3", "<sheetData/>");
}

// The notes are built on the given cells, with a list validation over the same cells. Cell A1 is
// then exported, and the test checks notes, threads, drawing shapes, relationships and the
// validation against kept.
void TestXlsxNotesTables::notesBesideTheClearedCellsStay()
{
    QFETCH(QStringList, notes);
    QFETCH(QStringList, others);
    QFETCH(bool, threaded);
    QFETCH(QByteArray, merges);
    QFETCH(QStringList, kept);
    QFETCH(QByteArray, oldCells);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    // The validation's sqref lists the notes' cells in order, for example "B2 F3". Afterwards it
    // should list only the kept cells.
    const QByteArray validation = "<dataValidations count=\"1\"><dataValidation type=\"list\" sqref=\""
                                + notes.join(u' ').toLatin1()
                                + "\"><formula1>\"甲,乙\"</formula1></dataValidation></dataValidations>";
    // Merges and the validation go into the sheet. No header drawing is given, and the old cells
    // vary by row.
    QVERIFY(workbookWithNotes(path, notes, notesDrawing(notes, others), threaded, merges + validation, {}, oldCells));
    WorkbookReader before;
    QVERIFY(before.open(path));

    Sheet sheet(QStringLiteral("Sheet1"));
    sheet.setText(1, 1, QStringLiteral("新"));
    const WriteResult result = writeSheet(path, sheet);
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    QString which;
    // The name of the first part that fails to parse is returned so it appears in the failure
    // message.
    QVERIFY2(after.allXmlWellFormed(&which), qPrintable(which));
    QCOMPARE(after.unlinkedParts(), QStringList());
    QCOMPARE(after.danglingRelationships(), QStringList());
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    const QByteArray types = after.parts().value(QStringLiteral("[Content_Types].xml"));

    // The notes' part and its threads keep the notes that stay, as they were, or go with the last.
    QCOMPARE(after.parts().contains(kNotesPart), !kept.isEmpty());
    QCOMPARE(types.contains(kNotesPart.toUtf8() + '"'), !kept.isEmpty());
    // The refs of the remaining comments must equal kept in the same order. For "B2 F3" that is
    // just "F3".
    QCOMPARE(attributesOf(after.parts().value(kNotesPart), QStringLiteral("comment"), QStringLiteral("ref")), kept);
    if (!kept.isEmpty())
        QCOMPARE(canonicalElement(after.parts().value(kNotesPart), QStringLiteral("authors")),
                 canonicalElement(before.parts().value(kNotesPart), QStringLiteral("authors")));
    // If no note went, the notes part must not be rewritten at all.
    if (kept == notes)
        QCOMPARE(after.parts().value(kNotesPart), before.parts().value(kNotesPart));
    if (threaded) {
        // The first note has a reply, so its ref appears twice in the threads part. In "B2 F3 C9"
        // that note, B2, goes, which leaves F3 and C9 once each.
        QStringList threads; // the first note has a reply
        for (const QString& note : kept)
            threads << (note == notes.first() ? QStringList{note, note} : QStringList{note});
        QCOMPARE(after.parts().contains(kThreadsPart), !kept.isEmpty());
        QCOMPARE(attributesOf(after.parts().value(kThreadsPart), QStringLiteral("threadedComment"), QStringLiteral("ref")),
                 threads);
        // The persons part is compared byte for byte. A missing part reads as empty on both sides.
        QCOMPARE(after.parts().value(kPersonsPart), before.parts().value(kPersonsPart));
    }
    // The drawing keeps the shapes of the notes that stay, and the other objects.
    QStringList objects;
    for (const QString& note : kept)
        objects.append(QStringLiteral("Note ") + note);
    objects += others;
    QCOMPARE(after.parts().contains(kNotesDrawingPart), !objects.isEmpty());
    QCOMPARE(drawingObjects(after.parts().value(kNotesDrawingPart)), objects);
    // Apart from the removed note shapes, the drawing must match the original byte for byte, as
    // withNotesOn computes from the old drawing and the kept cells.
    if (!objects.isEmpty()) // every other byte as it was
        QCOMPARE(after.parts().value(kNotesDrawingPart), withNotesOn(before.parts().value(kNotesDrawingPart), kept));
    QCOMPARE(after.topElements(sheetPart).contains(QStringLiteral("legacyDrawing")), !objects.isEmpty());
    // Relationship types are sorted on both sides, so the order of the links doesn't matter, only
    // which kinds remain.
    QStringList links;
    for (const auto& r : after.relationshipsOf(sheetPart))
        links.append(r.type);
    links.sort();
    QStringList expectedLinks;
    if (!kept.isEmpty())
        expectedLinks << QStringLiteral("comments")
                      << (threaded ? QStringList{QStringLiteral("threadedComment")} : QStringList());
    if (!objects.isEmpty())
        expectedLinks << QStringLiteral("vmlDrawing");
    expectedLinks.sort();
    QCOMPARE(links, expectedLinks);
    // The validation on the notes' cells keeps the cells whose notes stay.
    QStringList entries;
    if (!kept.isEmpty())
        entries << QStringLiteral("dataValidations 1") << QStringLiteral("dataValidation ") + kept.join(u' ');
    QCOMPARE(entriesOnCells(after.parts().value(sheetPart)), entries);
}

void TestXlsxNotesTables::notesThatCannotBeToldApart_data()
{
    // Where some notes go and others stay, their shapes are cut out of the drawing by the cells
    // they name, every other byte kept as it came, whatever the markup around them; a drawing whose
    // notes' shapes cannot be told refuses the workbook, which is left as it was. A drawing that
    // goes whole, or keeps all its notes, is not read. B2 lies on the old cells, F3 beside them.
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QByteArray>("vml");
    QTest::addColumn<QByteArray>("headerDrawing"); // the pictures of the header, in a drawing of their own
    QTest::addColumn<QString>("refused");          // in the reason; empty: written
    // B2 lies on the old cells and F3 beside them, so with both present B2's shape must be cut out
    // and F3's kept.
    const QStringList both{QStringLiteral("B2"), QStringLiteral("F3")};
    const QByteArray drawing = notesDrawing(both);
    const QString unreadable = QStringLiteral("的批注图形“xl/drawings/vmlDrawing9.vml”无法读出");
    // A note's text kept in the drawing as older writers keep it: a line break that is not XML.
    const QByteArray notXml = QByteArray(drawing).replace("<div style='text-align:left'></div>",
                                                          "<div style='text-align:left'>甲<br>乙<b>粗</div>");
    QTest::newRow("a drawing that is not XML") << both << notXml << QByteArray() << QString();
    // With only B2 the drawing goes whole, and with only F3 it is kept whole, so its broken markup
    // is never examined.
    QTest::newRow("a drawing that is not XML, going whole")
        << QStringList{QStringLiteral("B2")} << notXml << QByteArray() << QString();
    QTest::newRow("a drawing that is not XML, kept whole")
        << QStringList{QStringLiteral("F3")} << notXml << QByteArray() << QString();
    // This adds a declaration and, just before the root's end, a comment that looks like a note.
    // Because the last replace also reaches the "<x:Row>1</x:Row>" inside that comment, both B2's
    // row and the comment's copy end up in CDATA.
    QByteArray marked = QByteArray(drawing)
                            .replace("<xml ", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml ")
                            .replace("</xml>", "<!-- <v:shape><x:ClientData ObjectType=\"Note\"><x:Row>1</x:Row> --></xml>")
                            .replace("<x:Row>1</x:Row>", "<x:Row><![CDATA[1]]></x:Row>");
    // The last "o:insetmode" is in F3's shape, which therefore gets an attribute whose quoted
    // value looks like a closing shape tag.
    marked.insert(marked.lastIndexOf("o:insetmode"), "alt='</v:shape>' ");
    QTest::newRow("markup in a comment, a declaration, a quoted value and a number in CDATA")
        << both << marked << QByteArray() << QString();
    // The drawing is read a piece of 64 KB at a time: markup longer than a piece is read as what it is.
    QTest::newRow("a comment longer than a piece, holding a note's data")
        << both
        << QByteArray(drawing).replace(
               "</o:shapelayout>",
               "</o:shapelayout><!-- "
                   + QByteArray("<x:ClientData ObjectType=\"Note\"><x:Row>1</x:Row> ").repeated(4000) + "-->")
        << QByteArray() << QString();
    // The replacement hits both note shapes. Each gets an attribute value of 7·20000 = 140000
    // bytes, full of "<br>" and ">" characters.
    QTest::newRow("shapes longer than a piece")
        << both
        << QByteArray(drawing).replace("o:insetmode=\"auto\">",
                                       "o:insetmode=\"auto\" alt='" + QByteArray("<br> > ").repeated(20000) + "'>")
        << QByteArray() << QString();
    // Only B2's shape loses its row, since F3's row is 2. A note shape without a row can't be
    // matched to a cell, so the workbook is refused.
    QTest::newRow("a note's shape naming no row")
        << both << QByteArray(drawing).replace("<x:Row>1</x:Row>", "") << QByteArray() << unreadable;
    QTest::newRow("a note's shape naming a row twice")
        << both << QByteArray(drawing).replace("<x:Row>1</x:Row>", "<x:Row>1</x:Row><x:Row>1</x:Row>") << QByteArray()
        << unreadable;
    QTest::newRow("a note's shape naming no number")
        << both << QByteArray(drawing).replace("<x:Row>1</x:Row>", "<x:Row>B</x:Row>") << QByteArray() << unreadable;
    // Rows in the drawing count from 0, so 1048576 is one past the sheet's last row.
    QTest::newRow("a note's shape naming a row past the last")
        << both << QByteArray(drawing).replace("<x:Row>1</x:Row>", "<x:Row>1048576</x:Row>") << QByteArray()
        << unreadable;
    // Every shape is wrapped in a group, because QByteArray::replace changes every occurrence.
    QTest::newRow("a note's shape in a group")
        << both
        << QByteArray(drawing).replace("<v:shape ", "<v:group><v:shape ").replace("</v:shape>", "</v:shape></v:group>")
        << QByteArray() << unreadable;
    QTest::newRow("a note's shape within another shape")
        << both
        << QByteArray(drawing).replace("<v:shape ", "<v:shape><v:shape ").replace("</v:shape>", "</v:shape></v:shape>")
        << QByteArray() << unreadable;
    // Dropping the first closing tag leaves a single shape holding both ClientData blocks.
    QTest::newRow("a shape holding the data of two notes")
        << both << QByteArray(drawing).replace("</x:ClientData>\n </v:shape><v:shape", "</x:ClientData>\n <v:shape")
        << QByteArray() << unreadable;
    // Only the final closing tag is removed, so F3's shape is left open when the root closes.
    QTest::newRow("a note's shape not closed")
        << both << QByteArray(drawing).replace("</v:shape></xml>", "</xml>") << QByteArray() << unreadable;
    // The Latin-1 bytes are widened to UTF-16 code units and prefixed with a little-endian byte
    // order mark. drawing.size()*2 bytes covers every unit, which works because the drawing text
    // is ASCII.
    QTest::newRow("a drawing in UTF-16") << both
                                         << QByteArray("\xFF\xFE", 2)
                                                + QByteArray(
                                                    reinterpret_cast<const char*>(QString::fromLatin1(drawing).utf16()),
                                                    drawing.size() * 2)
                                         << QByteArray() << unreadable;
    // "F" has no digits and so names no row. The workbook is refused with a reason about the notes
    // part's format rather than about the drawing.
    QTest::newRow("a note on no cell") << QStringList{QStringLiteral("B2"), QStringLiteral("F")} << drawing
                                       << QByteArray() << QStringLiteral("“xl/comments9.xml”的格式不正确");
    // The header drawing is not XML either, but it must pass through untouched because it holds no
    // notes.
    QTest::newRow("pictures of the header in a drawing that is not XML")
        << both << drawing
        << QByteArray("<xml xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:shape id=\"LH\"><v:imagedata o:title=\"标志\"><br></v:shape></xml>")
        << QString();
}

// Builds the workbook with the given drawing and header pictures. Each row is then either refused,
// with the check handed to the support helper, or written, in which case the test compares the
// drawing that remains.
void TestXlsxNotesTables::notesThatCannotBeToldApart()
{
    QFETCH(QStringList, notes);
    QFETCH(QByteArray, vml);
    QFETCH(QByteArray, headerDrawing);
    QFETCH(QString, refused);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    // No threads and no extra sheet markup are added, so only the drawing's shape differs between
    // rows.
    QVERIFY(workbookWithNotes(path, notes, vml, false, {}, headerDrawing));
    if (!refused.isEmpty()) {
        ExpectCleanFailure(path, QStringLiteral("Sheet1"), refused);
        return;
    }
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("Sheet1"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    // F3 lies beside the old cells, so the drawing survives exactly when F3 is among the notes.
    const bool beside = notes.contains(QStringLiteral("F3"));
    QCOMPARE(after.parts().contains(kNotesDrawingPart), beside);
    if (beside)
        QCOMPARE(after.parts().value(kNotesDrawingPart),
                 notes.contains(QStringLiteral("B2")) ? withNotesOn(vml, {QStringLiteral("F3")}) : vml);
    // The header drawing is compared byte for byte, whether or not it is XML.
    QCOMPARE(after.parts().value(kHeaderDrawingPart), headerDrawing);
    QCOMPARE(after.unlinkedParts(), QStringList());
    QCOMPARE(after.danglingRelationships(), QStringList());
}

// --- Tables on the list ----------------------------------------------------------------------

void TestXlsxNotesTables::tableNamedAloneIsRead_data()
{
    // The list (with the table 导出表 on it, or one of a Latin name) written again; a formula on
    // 独立 stands alone, and 独立 may hold a table of its own, readable (of that name) or not.
    // Whether its result goes. A table's name is told in any case, as a sheet's is.
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QByteArray>("definedName");
    QTest::addColumn<QByteArray>("listTable");
    QTest::addColumn<QString>("ownTable"); // "", its name, "missing"
    QTest::addColumn<bool>("dropped");
    // The list's table is named with this text, which the formula rows refer to directly, through
    // a defined name, or not at all.
    const QByteArray list = "导出表";
    // dropped means the cached result of the formula on 独立 is removed, because it reads the list's
    // table, which the export rewrites.
    QTest::newRow("the table's data") << QStringLiteral("SUM(导出表)") << QByteArray() << list << QString() << true;
    QTest::newRow("counted, then more") << QStringLiteral("COUNT(导出表)*2") << QByteArray() << list << QString() << true;
    QTest::newRow("a defined name that is the table")
        << QStringLiteral("SUM(表名)") << QByteArray("<definedName name=\"表名\">导出表</definedName>") << list
        << QString() << true;
    // A name that resolves to nothing can't be the list's table, so the cached value stays.
    QTest::newRow("a name of nothing") << QStringLiteral("SUM(其他)") << QByteArray() << list << QString() << false;
    // A formula reading 独立's own table doesn't depend on the list, so its result stays.
    QTest::newRow("the sheet's own table")
        << QStringLiteral("SUM(本表)") << QByteArray() << list << QStringLiteral("本表") << false;
    // The relationship to 独立's table points at a part that doesn't exist. The name might be the
    // list's table, so the result goes.
    QTest::newRow("a table that cannot be read may be it")
        << QStringLiteral("SUM(本表)") << QByteArray() << list << QStringLiteral("missing") << true;
    // TRUE and the LET parameter names are not table names, so even with the unreadable table the
    // result stays.
    QTest::newRow("a constant is no table") << QStringLiteral("IF(TRUE,1,2)+_xlfn.LET(_xlpm.x,1,_xlpm.x)")
                                            << QByteArray() << list << QStringLiteral("missing") << false;
    const QByteArray sales = "Sales";
    QTest::newRow("a Latin name as it is") << QStringLiteral("SUM(Sales)") << QByteArray() << sales << QString() << true;
    // Table names are compared without regard to letter case, so SALES and sales both mean the
    // table Sales.
    QTest::newRow("a Latin name in capitals") << QStringLiteral("SUM(SALES)") << QByteArray() << sales << QString() << true;
    QTest::newRow("a Latin name in small letters, then more")
        << QStringLiteral("COUNT(sales)*2") << QByteArray() << sales << QString() << true;
    QTest::newRow("a column of a Latin-named table")
        << QStringLiteral("SUM(Sales[金额])") << QByteArray() << sales << QString() << true;
    QTest::newRow("its data in another case")
        << QStringLiteral("SUM(sALES[[#Data],[金额]])") << QByteArray() << sales << QString() << true;
    // Local is 独立's own table, so LOCAL and local refer to it in any case and the result stays.
    QTest::newRow("the sheet's own Latin-named table in another case")
        << QStringLiteral("SUM(LOCAL)+SUM(local[金额])") << QByteArray() << sales << QStringLiteral("Local") << false;
    // The defined name Total is reached as total and names SALES, which is the list's table Sales
    // in another case.
    QTest::newRow("a defined name in another case that is the table")
        << QStringLiteral("SUM(total)") << QByteArray("<definedName name=\"Total\">SALES</definedName>") << sales
        << QString() << true;
}

// The test starts from the formula workbook, renames the list's table, and rewrites 独立 with a
// single formula cell that has a cached value of 7. It can also give 独立 a table of its own and add
// a defined name. After exporting the list it checks whether that cached value was dropped.
void TestXlsxNotesTables::tableNamedAloneIsRead()
{
    QFETCH(QString, formula);
    QFETCH(QByteArray, definedName);
    QFETCH(QByteArray, listTable);
    QFETCH(QString, ownTable);
    QFETCH(bool, dropped);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(makeFormulaWorkbook(path));
    WorkbookReader before;
    QVERIFY(before.open(path));
    const QString own = before.sheetPart(QStringLiteral("独立"));
    QMap<QString, QByteArray> parts;
    const QString listTablePart = QStringLiteral("xl/tables/table1.xml");
    // Every quoted "导出表" in the list's table part is replaced, so its name and its display name
    // both take the row's name.
    parts.insert(listTablePart,
                 QByteArray(before.parts().value(listTablePart)).replace("\"导出表\"", '"' + listTable + '"'));
    QByteArray tail;
    // The table reference and its relationship are added for the "missing" case too. There the
    // relationship points at table2.xml, which is never created.
    if (!ownTable.isEmpty()) {
        tail = "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>";
        parts.insert(QStringLiteral("xl/worksheets/_rels/sheet4.xml.rels"),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\""
                     "http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/table\" "
                     "Target=\"../tables/table2.xml\"/></Relationships>");
    }
    if (!ownTable.isEmpty() && ownTable != u"missing") {
        // The own table is one column over E1:E3 and is given a content type so it reads as a
        // proper table.
        parts.insert(QStringLiteral("xl/tables/table2.xml"),
                     tablePart(2, ownTable.toUtf8().constData(), "E1:E3", {}, tableColumns(1)));
        parts.insert(QStringLiteral("[Content_Types].xml"),
                     QByteArray(before.parts().value(QStringLiteral("[Content_Types].xml")))
                         .replace("</Types>", "<Override PartName=\"/xl/tables/table2.xml\" ContentType=\"application/"
                                              "vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/></Types>"));
    }
    // 独立's sheet is replaced with one cell: the formula with a cached value of 7, followed by the
    // table reference when there is one.
    parts.insert(own, kWorksheetHead + "<sheetData><row r=\"1\"><c r=\"A1\"><f>" + formula.toUtf8()
                          + "</f><v>7</v></c></row></sheetData>" + tail + "</worksheet>");
    // The defined name is placed inside the workbook's existing definedNames element.
    if (!definedName.isEmpty())
        parts.insert(QStringLiteral("xl/workbook.xml"), QByteArray(before.parts().value(QStringLiteral("xl/workbook.xml")))
                                                            .replace("</definedNames>", definedName + "</definedNames>"));
    QVERIFY(putParts(path, parts));

    // Only the list sheet is written. 独立 is touched only if its cached result has to go.
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("管理处信息列表"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    const StoredCell cell = storedCells(after.parts().value(own)).value(QStringLiteral("A1"));
    // The formula text must survive unchanged, whatever happens to its result.
    QCOMPARE(cell.formula, u'|' + formula);
    // A null result means the cached value was removed.
    QCOMPARE(cell.result.isNull(), dropped);
}

void TestXlsxNotesTables::tablesFollowTheList_data()
{
    // Tables on Sheet1, into which the list is written down to `lastRow`: each table's refs
    // (table, filter, sort) after; "" for a table left byte for byte.
    QTest::addColumn<QList<QByteArray>>("tables");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<QStringList>("refs");
    const QByteArray filter = "<autoFilter ref=\"A4:C8\"/>";
    // The list grows from row 8 to row 33, and the table and its filter grow with it while keeping
    // header row 4.
    QTest::newRow("longer") << QList<QByteArray>{tablePart(1, "导出表", "A4:C8", {}, filter + tableColumns(3))} << 33
                            << QStringList{QStringLiteral("table=A4:C33 autoFilter=A4:C33")};
    QTest::newRow("shorter") << QList<QByteArray>{tablePart(1, "导出表", "A4:C40", {},
                                                            "<autoFilter ref=\"A4:C40\"/>" + tableColumns(3))}
                             << 6 << QStringList{QStringLiteral("table=A4:C6 autoFilter=A4:C6")};
    // A list written down to row 4 has only captions, yet the table keeps one data row and ends at
    // row 5.
    QTest::newRow("only the captions written")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:C8", {}, filter + tableColumns(3))} << 4
        << QStringList{QStringLiteral("table=A4:C5 autoFilter=A4:C5")};
    // The sort and its condition grow with the table, keeping their first row at 5.
    QTest::newRow("its sort with it")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:C8", {},
                                       "<autoFilter ref=\"A4:C8\"><sortState ref=\"A5:C8\"><sortCondition "
                                       "ref=\"C5:C8\" descending=\"1\"/></sortState></autoFilter>"
                                           + tableColumns(3))}
        << 33 << QStringList{QStringLiteral("table=A4:C33 autoFilter=A4:C33 sortState=A5:C33 sortCondition=C5:C33")};
    // The list is one row into the table. The single-cell condition C5:C5 is written as "C5".
    QTest::newRow("its sort without a filter, the list one row into it")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:C8", {},
                                       "<sortState ref=\"A5:C8\"><sortCondition ref=\"C5:C8\"/></sortState>"
                                           + tableColumns(3))}
        << 5 << QStringList{QStringLiteral("table=A4:C5 sortState=A5:C5 sortCondition=C5")};
    // A sort over part of the data, B6:C7, comes out starting at the data's first row, 5, and
    // ending at the list's last row.
    QTest::newRow("its sort over part of its data")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:C8", {},
                                       "<autoFilter ref=\"A4:C8\"><sortState ref=\"B6:C7\"><sortCondition "
                                       "ref=\"B6:B7\"/></sortState></autoFilter>"
                                           + tableColumns(3))}
        << 33 << QStringList{QStringLiteral("table=A4:C33 autoFilter=A4:C33 sortState=B5:C33 sortCondition=B5:B33")};
    // The totals row stays below the data: the table ends at 34, while the filter covers only the
    // header and data up to 33.
    QTest::newRow("a totals row below it") << QList<QByteArray>{tablePart(
        1, "导出表", "A4:C9", " totalsRowCount=\"1\"",
        filter
            + "<tableColumns count=\"3\"><tableColumn id=\"1\" name=\"编号\" totalsRowLabel=\"合计\"/>"
              "<tableColumn id=\"2\" name=\"名称\" totalsRowFunction=\"custom\"><totalsRowFormula>"
              "COUNTA([名称])</totalsRowFormula></tableColumn><tableColumn id=\"3\" name=\"金额\" "
              "totalsRowFunction=\"sum\"/></tableColumns>")}
                                           << 33 << QStringList{QStringLiteral("table=A4:C34 autoFilter=A4:C33")};
    // Two tables that sit side by side over the list both follow it down to row 20.
    QTest::newRow("two side by side")
        << QList<QByteArray>{tablePart(1, "左表", "A4:B8", {}, "<autoFilter ref=\"A4:B8\"/>" + tableColumns(2)),
                             tablePart(2, "右表", "C4:C8", {},
                                       "<autoFilter ref=\"C4:C8\"/><tableColumns count=\"1\"><tableColumn id=\"1\" "
                                       "name=\"金额\"/></tableColumns>")}
        << 20
        << QStringList{QStringLiteral("table=A4:B20 autoFilter=A4:B20"), QStringLiteral("table=C4:C20 autoFilter=C4:C20")};
    // The table at F4:G8 is beside the written columns, and its part is expected byte for byte
    // unchanged.
    QTest::newRow("its header row not written") // its header cells cleared, named as Excel names them
        << QList<QByteArray>{tablePart(1, "旁表", "F4:G8", {},
                                       "<autoFilter ref=\"F4:G8\"/><tableColumns count=\"2\"><tableColumn id=\"1\" "
                                       "name=\"列1\"/><tableColumn id=\"2\" name=\"列2\"/></tableColumns>")}
        << 33 << QStringList{QString()};
    // A table without a header row, starting at row 5, is also expected unchanged.
    QTest::newRow("no header row") << QList<QByteArray>{tablePart(1, "无头表", "A5:C8", " headerRowCount=\"0\"",
                                                                  tableColumns(3))}
                                   << 33 << QStringList{QString()};
    // When the list ends where the table already did, the part is not rewritten at all.
    QTest::newRow("where it was already")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:C8", {}, filter + tableColumns(3))} << 8
        << QStringList{QString()};
}

// Builds Sheet1 with the given tables, exports the list down to lastRow, and compares each table's
// refs or, for an empty entry, its bytes.
void TestXlsxNotesTables::tablesFollowTheList()
{
    QFETCH(QList<QByteArray>, tables);
    QFETCH(int, lastRow);
    QFETCH(QStringList, refs);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(workbookWithTables(path, tables));
    WorkbookReader before;
    QVERIFY(before.open(path));
    const WriteResult result = writeSheet(path, listTo(lastRow));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    QString which;
    QVERIFY2(after.allXmlWellFormed(&which), qPrintable(which));
    // Unlinked parts must be the same before and after, so the write adds none and loses none.
    QCOMPARE(after.unlinkedParts(), before.unlinkedParts());
    QCOMPARE(after.danglingRelationships(), QStringList());
    for (qsizetype k = 0; k < tables.size(); ++k) {
        // The parts are named table1.xml, table2.xml and so on, in the order the row lists them.
        const QByteArray table = after.parts().value(QStringLiteral("xl/tables/table%1.xml").arg(k + 1));
        if (refs[k].isEmpty()) {
            QCOMPARE(table, tables[k]);
            continue;
        }
        // refsOf gives the table's ref and those of its filter and sort elements as one string,
        // such as "table=A4:C33 autoFilter=A4:C33".
        QCOMPARE(refsOf(table), refs[k]);
        // The rest of the part as it was: its name, its columns (but for the totals row's
        // functions and labels, whose cells the export cleared), their order.
        QCOMPARE(attributeOf(table, QStringLiteral("table"), QStringLiteral("displayName")),
                 attributeOf(tables[k], QStringLiteral("table"), QStringLiteral("displayName")));
        QCOMPARE(attributesOf(table, QStringLiteral("tableColumn"), QStringLiteral("name")),
                 attributesOf(tables[k], QStringLiteral("tableColumn"), QStringLiteral("name")));
        QCOMPARE(attributeOf(table, QStringLiteral("table"), QStringLiteral("totalsRowCount")),
                 attributeOf(tables[k], QStringLiteral("table"), QStringLiteral("totalsRowCount")));
        // The totals row's functions, labels and formulas must all be gone, because the export
        // cleared their cells.
        for (const char* totals : {"totalsRowFunction", "totalsRowLabel", "totalsRowFormula"})
            QVERIFY2(!table.contains(totals), totals);
    }
}

void TestXlsxNotesTables::tablesInTheWayAreRefused_data()
{
    // The export's list (titles merged over A to D in rows 1 to 3, rows 4 to 6) written into a
    // Sheet1 with these tables (and that filter of its own); refused, naming `mentions`.
    QTest::addColumn<QList<QByteArray>>("tables");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QString>("merged"); // a block the export merges too, if any
    QTest::addColumn<int>("lastRow");    // a cell the export writes there, 0 for none
    QTest::addColumn<QString>("mentions");
    // The export merges A1:D1 for its title, and that block lies inside the table A1:D10.
    QTest::newRow("a table over the title rows")
        << QList<QByteArray>{tablePart(1, "标题表", "A1:D10", {}, tableColumns(4))} << QByteArray() << QString() << 0
        << QStringLiteral("要合并的单元格 A1:D1 与表“标题表”（A1:D10）重叠");
    // The table C2:D3 overlaps the second title row's merge A2:D2.
    QTest::newRow("a table under the first title row")
        << QList<QByteArray>{tablePart(1, "副标题表", "C2:D3", {}, tableColumns(2))} << QByteArray() << QString() << 0
        << QStringLiteral("要合并的单元格 A2:D2 与表“副标题表”（C2:D3）重叠");
    // A single-cell table is named in the reason as "D3" rather than "D3:D3".
    QTest::newRow("a table without a header on the date row")
        << QList<QByteArray>{tablePart(1, "无头表", "D3:D3", " headerRowCount=\"0\"", tableColumns(1))} << QByteArray()
        << QString() << 0 << QStringLiteral("要合并的单元格 A3:D3 与表“无头表”（D3）重叠");
    // The caption merge A4:B4, which the sheet asks for, lies inside the table A4:D8.
    QTest::newRow("a caption merged inside a table")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:D8", {}, tableColumns(4))} << QByteArray()
        << QStringLiteral("A4:B4") << 0 << QStringLiteral("要合并的单元格 A4:B4 与表“导出表”（A4:D8）重叠");
    // A merge that reaches one column into a table, on either side.
    QTest::newRow("a caption merged over a table's left edge")
        << QList<QByteArray>{tablePart(1, "边表", "B5:D9", {}, tableColumns(3))} << QByteArray()
        << QStringLiteral("A4:B5") << 0 << QStringLiteral("要合并的单元格 A4:B5 与表“边表”（B5:D9）重叠");
    QTest::newRow("a caption merged over a table's right edge")
        << QList<QByteArray>{tablePart(1, "边表", "B5:D9", {}, tableColumns(3))} << QByteArray()
        << QStringLiteral("D4:E5") << 0 << QStringLiteral("要合并的单元格 D4:E5 与表“边表”（B5:D9）重叠");
    // The list's table A4:D5 would grow to row 6 and meet the headerless table at D6, so the write
    // is refused.
    QTest::newRow("grown into another table")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:D5", {}, tableColumns(4)),
                             tablePart(2, "备用表", "D6:E9", " headerRowCount=\"0\"", tableColumns(2))}
        << QByteArray() << QString() << 0 << QStringLiteral("表“导出表”随列表伸缩到 A4:D6 后会与表“备用表”（D6:E9）重叠");
    // The other table would also grow with the list, but the overlap is still refused.
    QTest::newRow("grown into another table that grows too")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:D5", {}, tableColumns(4)),
                             tablePart(2, "备用表", "A6:B9", {}, tableColumns(2))}
        << QByteArray() << QString() << 0 << QStringLiteral("表“导出表”随列表伸缩到 A4:D6 后会与表“备用表”（A6:B9）重叠");
    // The filter at C6:C9 belongs to the sheet, not to a table, and the growing table would cover
    // it.
    QTest::newRow("grown into the sheet's filter")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:D5", {}, tableColumns(4))}
        << QByteArray("<autoFilter ref=\"C6:C9\"/>") << QString() << 0
        << QStringLiteral("表“导出表”随列表伸缩后会与工作表的筛选区域 C6:C9 重叠");
    // Writing into the last row leaves no row below it for the totals row.
    QTest::newRow("a totals row past the last row")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:D6", " totalsRowCount=\"1\"", tableColumns(4))} << QByteArray()
        << QString() << kMaxRows << QStringLiteral("表“导出表”随列表伸长后会超出工作表的最后一行");
    // A totals count of 2147483647, the largest int, must be refused with the same reason instead
    // of wrapping around to a small row.
    QTest::newRow("more totals rows than a sheet has")
        << QList<QByteArray>{tablePart(1, "导出表", "A4:D6", " totalsRowCount=\"2147483647\"", tableColumns(4))}
        << QByteArray() << QString() << 0 << QStringLiteral("表“导出表”随列表伸长后会超出工作表的最后一行");
}

// Builds Sheet1 with the tables and the extra sheet markup, then exports the list with the
// optional merge and last cell. The write must fail, leave the file byte for byte as it was, and
// leave no files behind in the directory.
void TestXlsxNotesTables::tablesInTheWayAreRefused()
{
    QFETCH(QList<QByteArray>, tables);
    QFETCH(QByteArray, tail);
    QFETCH(QString, merged);
    QFETCH(int, lastRow);
    QFETCH(QString, mentions);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    // tail goes into the sheet after its data, where the sheet's own filter is placed.
    QVERIFY(workbookWithTables(path, tables, tail));
    // The other table of the case is beside the list, and the sheet's filter is its own: the
    // file was one Excel opens.
    Sheet sheet = exportLayout(QStringLiteral("Sheet1"), QStringLiteral("标题"));
    if (!merged.isEmpty()) {
        // "A4:B5" gives a merge from (4, 1) to (5, 2). This lastRow lives only inside the block
        // and hides the fetched one.
        const auto [firstRow, firstColumn] = cellNumbers(merged.section(u':', 0, 0));
        const auto [lastRow, lastColumn] = cellNumbers(merged.section(u':', 1, 1));
        sheet.merge({firstRow, firstColumn, lastRow, lastColumn});
    }
    // Outside the block, lastRow is the fetched value again. A cell in column A at that row makes
    // the list reach it.
    if (lastRow > 0)
        sheet.setText(lastRow, 1, QStringLiteral("末行"));
    // The exact bytes are kept to show that a refused write changes nothing.
    const QByteArray original = fileBytes(path);
    const WriteResult result = writeSheet(path, sheet);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(mentions), qPrintable(result.error));
    // The reason must name the file and the sheet.
    QVERIFY2(result.error.contains(QStringLiteral("book.xlsx”的工作表“Sheet1”中，")), qPrintable(result.error));
    // englishIn picks out any English in the reason, and there must be none.
    QVERIFY2(englishIn(result.error).isEmpty(), qPrintable(result.error));
    QCOMPARE(fileBytes(path), original);
    // leftovers lists files in the directory other than book.xlsx, so no temporary file may
    // remain.
    QCOMPARE(leftovers(dir.path(), QStringLiteral("book.xlsx")), QStringList());
}

int main(int argc, char** argv)
{
    // A QCoreApplication is created before the tests run, because the code under test uses Qt.
    QCoreApplication app(argc, argv);
    // qExec runs every private slot of the object, taking the _data slots as the source of rows.
    TestXlsxNotesTables test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_xlsx_notes_tables.moc"
