#pragma once
// The subject tree: the rows of 财务科目 shown as a forest, each subject under the subject its
// 上级科目代号 names. The chart of accounts, the subject browser, the collection methods and the
// charge and deposit items show it, each in its own variant:
//
//     if (auto loaded = LoadSubjectTree(*TreeView1, SubjectTreeOptions::AllSubjects()); !loaded)
//         report(loaded.error());
//
// Nodes read like lists' lines (platform/widgets/lists.h): key "$" + code, text code, one
// blank, name (a NULL name leaves the code and the blank), tag the parent code as stored (empty
// for NULL), picture `topImage` at the top level and `childImage` below.
//
// One query and one pass: the tree is built in memory from the parent codes, so it takes time
// in proportion to the number of subjects whatever their order. Children stand under their
// parent in the order of the query (code length, then code); a parent that comes later in the
// query than its child still gets it. Node numbers (KeyedTree::NodeAt) follow the query, except
// that a child read before its parent is numbered right after the parent.
//
// The data never stops the load:
//   - a code read twice is shown once, as its first row;
//   - a subject whose parent code names no subject, or that lies in a loop of parent codes (its
//     own parent included), stays at the top level (Orphans::AtTopLevel), or is left out with
//     everything below it (Orphans::LeftOut);
//   - a node whose key the tree holds already (a tree loaded twice without clearing) is kept,
//     and the subjects below it go under it.
// A failed query leaves the tree as it was (after the clearing the variant asks for) and
// returns the error for the handler to report.

#include "accounting/subjects_data.h"
#include "platform/db/error.h"
#include "platform/widgets/image_list.h"

#include <QList>

class KeyedTree;

// The picture of a subject (1) and of a subject below another in the trees that tell the two
// apart (2).
inline constexpr int kSubjectImage = 1;
inline constexpr int kChildSubjectImage = 2;
ImageList SubjectTreeImages();

enum class Orphans { AtTopLevel, LeftOut };

struct SubjectTreeOptions {
    SubjectRows rows = SubjectRows::All;
    // Removes every node of the tree first.
    bool clearFirst = false;
    // Collapses every subject that has children (new nodes start collapsed; this also closes
    // nodes that were open in a tree loaded without clearing).
    bool collapse = true;
    int topImage = kSubjectImage;
    int childImage = kSubjectImage;
    Orphans orphans = Orphans::AtTopLevel;

    // Every subject, collapsed: the chart of accounts' main tree and the subject browser.
    static SubjectTreeOptions AllSubjects() { return {}; }
    // The active subjects, the tree emptied first: the chart of accounts' tax-subject picker.
    static SubjectTreeOptions ActiveSubjects()
    {
        SubjectTreeOptions options;
        options.rows = SubjectRows::Active;
        options.clearFirst = true;
        return options;
    }
    // Every subject, nothing collapsed: the collection methods.
    static SubjectTreeOptions AllSubjectsWithoutCollapse()
    {
        SubjectTreeOptions options;
        options.collapse = false;
        return options;
    }
    // Every subject, children with picture 2, subjects without a way up to the top level left
    // out: the charge and deposit items' picker (clear the tree yourself when it is reused).
    static SubjectTreeOptions ByParent()
    {
        SubjectTreeOptions options;
        options.collapse = false;
        options.childImage = kChildSubjectImage;
        options.orphans = Orphans::LeftOut;
        return options;
    }
};

// Fills the tree and returns the subjects it was built from, every row in query order.
db::Result<QList<SubjectEntry>> LoadSubjectTree(KeyedTree& tree, const SubjectTreeOptions& options);
