// frmRole: the rights tree. One node per row of ApplicationModule: the modules (one per program
// of the suite, named like its executable) at the top, their menu items nested beneath as the
// rows' parent names say. A tick is the chosen group's right on that item, written at once.

#include "organisation/role_dialog.h"

#include "organisation/role_data.h"
#include "platform/ui/seams.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "shell/session.h"

#include <vector>

namespace {

const QColor kModuleColour(253, 216, 128);

QString nodeKey(qint64 uniqueId) { return QString::number(uniqueId) + QStringLiteral(" K"); }

// The row a node stands for: its key up to the first blank.
qint64 rowOf(const TreeNode& node) { return node.Key().section(QLatin1Char(' '), 0, 0).toLongLong(); }

} // namespace

void frmRole::appendRecord(const ModuleRecord& record)
{
    m_recordsByName[record.Name].append(int(m_records.size()));
    m_records.append(record);
}

void frmRole::clearTicks()
{
    for (int i = 1; i <= TreeView1->Count(); ++i)
        TreeView1->NodeAt(i)->SetChecked(false);
}

void frmRole::LoadModuleTree()
{
    m_records.clear();
    m_recordsByName.clear();
    m_records.append(ModuleRecord{}); // entry 0 stays empty
    TreeView1->Clear();

    const db::Result<QList<ModuleRow>> modules = ReadModules();
    if (!modules)
        return showDescription(modules.error().description);
    QList<KeyedTree::NewNode> nodes;
    for (const ModuleRow& row : *modules) {
        nodes.append(KeyedTree::NewNode{nodeKey(row.uniqueId), row.applicationModuleId});
        appendRecord(ModuleRecord{row.name, row.applicationModuleId, row.memo, QString()});
    }
    const int moduleCount = int(nodes.size());
    const auto colourModules = [&] {
        for (int i = 1; i <= moduleCount; ++i)
            TreeView1->NodeAt(i)->SetBackColor(kModuleColour);
    };
    const db::Result<QList<ModuleRow>> items = ReadMenuItems();
    if (!items) {
        if (const TreeStatus added = TreeView1->AddNodes(nodes); !added)
            return showDescription(added.error().description);
        colourModules();
        return showDescription(items.error().description);
    }
    for (const ModuleRow& row : *items) {
        nodes.append(KeyedTree::NewNode{nodeKey(row.uniqueId), row.applicationModuleId});
        appendRecord(ModuleRecord{row.name, row.applicationModuleId, row.memo, row.superior});
    }

    // Each item goes under the first node that carries its parent's name within its module:
    // the node's top-level ancestor is the module itself, or an item that names the module as
    // its parent. Items are taken from the last to the first, each going last under its
    // parent, so siblings end up in descending name order. A parent that would put the item
    // under itself is passed over (a loop of parent names), and an item without a parent
    // stays at the top. The places are worked out on the records (a node's text is its
    // ApplicationModuleID, its tag its SuperiorModuleID) before any node exists.
    const int count = int(m_records.size()) - 1;
    std::vector<int> parentOf(size_t(count) + 1, 0); // 0: at the top
    const auto rootOf = [&](int i) {
        while (parentOf[size_t(i)] != 0)
            i = parentOf[size_t(i)];
        return i;
    };
    const auto isUnder = [&](int i, int ancestor) {
        for (; i != 0; i = parentOf[size_t(i)]) {
            if (i == ancestor)
                return true;
        }
        return false;
    };
    QList<qsizetype> placedUnder; // the items that went under another node, in that order
    for (int b = count; b >= 1; --b) {
        const ModuleRecord& item = m_records.at(b);
        if (item.SuperiorModuleID.isEmpty())
            continue;
        const auto candidates = m_recordsByName.constFind(item.SuperiorModuleID);
        if (candidates == m_recordsByName.cend())
            continue;
        for (int j : *candidates) {
            const ModuleRecord& root = m_records.at(rootOf(j));
            if (root.ApplicationModuleID != item.Memo && root.SuperiorModuleID != item.Memo)
                continue;
            if (isUnder(j, b))
                continue;
            parentOf[size_t(b)] = j;
            placedUnder.append(b - 1);
            break;
        }
    }
    // The nodes left at the top keep the order they were read in; the others follow in the
    // order they were placed.
    QList<qsizetype> placing;
    placing.reserve(count);
    for (int i = 1; i <= count; ++i) {
        nodes[i - 1].parent = parentOf[size_t(i)] - 1;
        if (parentOf[size_t(i)] == 0)
            placing.append(i - 1);
    }
    placing.append(placedUnder);
    if (const TreeStatus added = TreeView1->AddNodes(nodes, placing); !added)
        return showDescription(added.error().description);
    colourModules();
    for (int i = moduleCount + 1; i <= count; ++i)
        TreeView1->NodeAt(i)->SetTag(m_records.at(i).SuperiorModuleID);
}

void frmRole::权限()
{
    const QString group = selectedGroupCode();
    if (group.isEmpty())
        return;
    const db::Result<QList<GroupRight>> rights = ReadGroupRights(group);
    if (!rights)
        return showDescription(rights.error().description);
    for (const GroupRight& right : *rights) {
        // The first node of that name that stands at the top or inside the right's module.
        for (int i : m_recordsByName.value(right.formName)) {
            TreeNode* node = TreeView1->NodeAt(i);
            const TreeNode* parent = node->Parent();
            if (!parent || m_records.at(parent->Index()).Memo == right.memo) {
                node->SetChecked(right.granted);
                break;
            }
        }
    }
}

void frmRole::TreeView1_NodeCheck(TreeNode* node)
{
    // The tree is disabled then; a tick that comes anyway is not written for the wrong group.
    if (selectedGroupCode().isEmpty() || m_adding)
        return;
    const ModuleRecord& record = m_records.at(node->Index());
    SavePrivilege(record.Name, record.Memo, node->Checked());
}

void frmRole::SavePrivilege(const QString& formName, const QString& memo, bool granted)
{
    const db::Status saved = ::SavePrivilege(selectedGroupCode(), formName, memo, granted, LoginSession.gUserCode);
    if (!saved) {
        showDescription(saved.error().description);
        // Another user deleted the group: its tick is not kept, and the list shows what is stored.
        if (saved.error().isRowNotFound())
            relistGroups();
    }
}

void frmRole::TreeView1_BeforeLabelEdit(bool& Cancel)
{
    if (ui::MsgBox(QStringLiteral("是否要更改菜单名称？"), ui::vbYesNo) == ui::vbNo)
        Cancel = true;
}

void frmRole::TreeView1_AfterLabelEdit(bool& Cancel, const QString& NewString)
{
    TreeNode* node = TreeView1->SelectedItem();
    // A node without a name could never be named by a right.
    if (!node || NewString.isEmpty()) {
        Cancel = true;
        return;
    }
    if (ui::MsgBox(QStringLiteral("是否把菜单名称改成") + NewString + QStringLiteral("名称？"), ui::vbYesNo) == ui::vbNo) {
        Cancel = true;
        return;
    }
    if (const db::Status renamed = RenameModuleRow(rowOf(*node), NewString); !renamed) {
        Cancel = true;
        showError(renamed.error());
        if (renamed.error().isRowNotFound())
            LoadModuleTree();
    }
}

void frmRole::TreeView1_MouseUp(Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    TreeNode* selected = TreeView1->SelectedItem();
    if (ui::MsgBox(QStringLiteral("是否要添加模块或菜单项？"), ui::vbYesNo) == ui::vbNo) {
        if (selected)
            deleteNode(selected);
        return;
    }
    if (ui::MsgBox(QStringLiteral("是否要添加模块？"), ui::vbYesNo) == ui::vbYes)
        addModule();
    else if (selected)
        addMenuItem(selected);
}

void frmRole::deleteNode(TreeNode* node)
{
    const QString text = node->Text();
    if (ui::MsgBox(QStringLiteral("是否要删除“") + text + QStringLiteral("”项？"), ui::vbYesNo) == ui::vbNo)
        return;
    if (node->Children() > 0) {
        ui::MsgBox(QStringLiteral("“") + text + QStringLiteral("”有下级菜单项，不能删除"), ui::vbOKOnly);
        return;
    }
    if (const db::Status deleted = DeleteModuleRow(rowOf(*node)); !deleted) {
        showError(deleted.error());
        if (!deleted.error().isRowNotFound())
            return;
    }
    // The rebuilt tree shows no ticks; choosing a group in the list shows them again.
    LoadModuleTree();
}

void frmRole::addModule()
{
    const QString name = ui::InputBox(QStringLiteral("请输入模块名称"), QStringLiteral("模块编辑"));
    if (name.isEmpty())
        return;
    for (int i = 1; i <= TreeView1->Count(); ++i) {
        if (TreeView1->NodeAt(i)->Text() == name) {
            ui::MsgBox(name + QStringLiteral(" 重复，请核对"), ui::vbOKOnly);
            return;
        }
    }
    const db::Result<qint64> added = AddModuleRow(name, name, std::nullopt);
    if (!added)
        return showError(added.error());
    const NodeResult node = TreeView1->AddRoot(nodeKey(*added), name);
    if (!node)
        return showDescription(node.error().description);
    appendRecord(ModuleRecord{name, name, name, QString()});
}

void frmRole::addMenuItem(TreeNode* under)
{
    const QString name = ui::InputBox(QStringLiteral("请输入下级菜单项名称"), QStringLiteral("菜单名称编辑"));
    if (name.isEmpty())
        return;
    const QString memo = m_records.at(under->Index()).Memo;
    for (int i = 1; i <= TreeView1->Count(); ++i) {
        if (m_records.at(i).Memo == memo && TreeView1->NodeAt(i)->Text() == name) {
            ui::MsgBox(name + QStringLiteral(" 重复，请核对"), ui::vbOKOnly);
            return;
        }
    }
    const QString superior = under->Text();
    const db::Result<qint64> added = AddModuleRow(name, memo, ModuleSuperior{rowOf(*under), superior});
    if (!added) {
        showError(added.error());
        // Another user deleted the node it goes under: the tree shows what is stored.
        if (added.error().isRowNotFound())
            LoadModuleTree();
        return;
    }
    const NodeResult node = TreeView1->Add(under->Key(), KeyedTree::Relation::Child, nodeKey(*added), name);
    if (!node)
        return showDescription(node.error().description);
    node->SetTag(superior);
    node->EnsureVisible();
    appendRecord(ModuleRecord{name, name, memo, superior});
}
