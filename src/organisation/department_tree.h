#pragma once
// The department tree that most dialogs show: every active department under its current
// parent, with the positions of a department added beneath it the first time the user clicks
// it. Nodes read like lists' lines, in the code-name convention of platform/widgets/lists.h.
//
//     DepartmentTreeOptions options;
//     options.childImage = 1;
//     options.clearFirst = true;            // clear, load, select the first node
//     if (auto loaded = LoadDepartmentTree(*TreeView2, options); !loaded)
//         showError(loaded.error());
//     ...
//     void TreeView2_NodeClick(TreeNode* node) {
//         if (IsUnloadedDepartment(*node))
//             if (auto added = 添加岗位信息(*TreeView2, node->Key()); !added) showError(added.error());
//     }
//
// Nodes: a department has the key "$" + its code and the text code, one blank, name; a
// position has the key "G" + its code and picture 2. A department's tag is empty until its
// positions are loaded, then "OK".
//
// The tree is built in memory from one query: a department whose parent is not shown (ended,
// unknown, or part of a loop of links) is not shown, nor is anything below it.

#include "organisation/organisation_data.h"
#include "platform/db/error.h"
#include "platform/widgets/image_list.h"
#include "platform/widgets/lists.h"

#include <QList>
#include <QString>
#include <optional>

class KeyedTree;
class TreeNode;

inline constexpr int kDepartmentImage = 1;
inline constexpr int kPositionImage = 2;

// Picture 1 a department, picture 2 a position.
ImageList DepartmentTreeImages();

struct DepartmentTreeOptions {
    DepartmentOrder order = DepartmentOrder::LengthThenCode;
    // Latest: the current parent link. AllOpen (the office-grant dialog's tree): every open
    // link; line breaks are taken out of the names and, when the tree has two nodes or more,
    // the first node is expanded. That dialog shows no error of its load: it ignores the
    // returned error.
    DepartmentLinks links = DepartmentLinks::Latest;
    // Reads only this department, as a top-level node (the restricted mode of AllOpen).
    std::optional<QString> onlyDepartment;
    int topImage = 1;
    int childImage = 2;
    // Clears the tree first and, when it then holds a node, selects the first one.
    bool clearFirst = false;
    // Every active position as well, as AddAllPositionNodes adds them, in the same insertion as
    // the departments (far cheaper on a large tree); read only when there is a department.
    bool allPositions = false;
};

// Fills the tree and returns the department list it was built from (in query order). On a
// failed read the tree keeps what it had and the error comes back for the handler to report.
db::Result<QList<DepartmentEntry>> LoadDepartmentTree(KeyedTree& tree, const DepartmentTreeOptions& options = {});

// Fills a second tree from the list LoadDepartmentTree returned, reading nothing: with the same
// options it gets the same nodes (keys, texts, images, parents, order), clearing, selection and
// opening, so a dialog with two department trees reads the departments once. Positions are not
// added (allPositions is ignored): they need a read of their own.
db::Status FillDepartmentTree(KeyedTree& tree, const QList<DepartmentEntry>& departments,
                              const DepartmentTreeOptions& options = {});

// How position nodes read and what they show.
enum class PositionNodes {
    NameAndHolder, // 岗位名称, one blank, the holder's name (the privilege-group dialog)
    Name,          // 岗位名称 (the preparers dialog)
    CodeAndName,   // 岗位代号, one blank, 岗位名称, from 岗位信息new alone
    // 岗位代号, one blank, 岗位名称, one blank, the holder's name (the default routing), read
    // like NameAndHolder
    CodeNameAndHolder,
};

// Adds the active positions of the department node `departmentKey` beneath it and sets its
// tag to "OK", also when it has none. On failure nothing is added and the tag stays empty, so
// the next click tries again.
db::Status 添加岗位信息(KeyedTree& tree, const QString& departmentKey, PositionNodes nodes = PositionNodes::NameAndHolder);

// Whether a click on the node should load its positions: a department (picture 1) whose tag is
// still empty.
bool IsUnloadedDepartment(const TreeNode& node);

// Every active position at once, text code, one blank, name, under the node of its
// department; a position whose department has no node is left out. No tags are set.
db::Status AddAllPositionNodes(KeyedTree& tree);
