#pragma once
// Reads a written workbook back for the tests: the zip's parts as bytes, and a worksheet's
// cells, merges, widths and formats as the file states them.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace xlsx_test {

struct ReadCell {
    QString type;  // the cell's t attribute: "" (number), "inlineStr", "s", "str" ...
    QString value; // the text, or the number as written
    int xf = 0;
};

struct ReadFormat {
    QString numberFormat; // format code; "General" for 0, "@" for 49
    double fontSize = 0;
    bool border = false; // thin lines on all four edges
    QString horizontal;
    QString vertical;
};

struct ReadSheet {
    QMap<QString, ReadCell> cells; // by cell name
    QStringList merges;
    QMap<int, double> widths; // by column, as stored
    QMap<int, bool> hiddenColumns;
    QMap<int, int> rowFormats; // row -> cell-format number of the whole row
    bool tabSelected = false;
};

// What in the part's bytes a strict XML reader refuses before it parses anything: a byte that is
// not strict UTF-8, or a character (as it is or as a reference) that XML 1.0 does not allow.
// Empty when there is none.
QString characterXmlRefuses(const QByteArray& utf8);

// The relationship ids an XML part names: the values of its attributes in the relationships'
// namespace (r:id, r:embed, r:link ..., under any prefix, of either form of the format), in
// order; empty for a part that is not XML.
QStringList relationshipIdsIn(const QByteArray& xml);

// A cell's text as the file stores it read as a spreadsheet program reads it: each _xHHHH_ is
// the UTF-16 unit HHHH ("_x005F_" an underscore, so "_x005F_x0041_" is "_x0041_").
QString unescapedCellText(const QString& stored);

struct ReadRelationship {
    QString id;
    QString type;   // its last segment: "worksheet", "comments", "table" ...
    QString target; // the part it leads to, resolved; the target as written when external
    bool external = false;
};

class WorkbookReader {
public:
    // False (with a message in error()) when the file is not a readable zip or a part that is
    // read here is not well-formed.
    bool open(const QString& path);
    const QString& error() const { return m_error; }

    const QMap<QString, QByteArray>& parts() const { return m_parts; }
    QStringList sheetNames() const { return m_sheetNames; }
    // Attributes of the <sheet> elements of the workbook part, in order (name -> state).
    QMap<QString, QString> sheetStates() const { return m_states; }
    QString sheetPart(const QString& name) const { return m_sheetParts.value(name); }
    std::optional<ReadSheet> sheet(const QString& name) const;
    ReadFormat format(int xf) const;
    // Every XML part parses, and holds only characters XML allows, as strict UTF-8 (and no
    // reference to any other character): a part a reader as strict as the format takes.
    bool allXmlWellFormed(QString* which) const;

    // The relationships of `part` (from its relationships part), in order.
    QList<ReadRelationship> relationshipsOf(const QString& part) const;
    // The content type [Content_Types].xml gives the part.
    QString contentTypeOf(const QString& part) const;
    // Parts that no relationship leads to from the package's own, through the parts it reaches
    // (relationships parts and the content types aside): left behind by an edit.
    QStringList unlinkedParts() const;
    // "source -> target" for each relationship of a part that leads to no part, and
    // "part: id" for each id a part names (in an attribute of the relationships' namespace,
    // whatever its prefix) that none of the part's relationships has.
    QStringList danglingRelationships() const;
    // The local names of the children of a part's root element, in order.
    QStringList topElements(const QString& part) const;

private:
    QString m_error;
    QMap<QString, QByteArray> m_parts;
    QStringList m_sheetNames;
    QMap<QString, QString> m_states;
    QMap<QString, QString> m_sheetParts;
    QStringList m_sharedStrings;
};

} // namespace xlsx_test
