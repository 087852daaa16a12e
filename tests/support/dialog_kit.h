#pragma once
// What a dialog test does again and again: open the dialog for the scope of the test, read
// what its lists and combos show, click a tree node as a user does. Header-only, so that only
// tests of dialogs link the forms and widgets for it.
//
//     OpenDialog<Frm非本部门制单人设置> f;
//     ClickNode(*f->TreeView1, "$2");
//     QCOMPARE(LinesWithData(*f->Combo1), QStringList{"2 财务部-会计=12"});

#include "platform/forms/form.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"

#include <QStringList>
#include <QTest>

// Loads the dialog and shows it modeless (as its menu item would, without waiting on a modal
// loop); unloads it when the scope ends, unless the test closed it.
template <class T>
class OpenDialog {
public:
    OpenDialog() : m_form(LoadForm<T>()) { m_form->Show(); }
    ~OpenDialog()
    {
        if (T* loaded = LoadedForm<T>())
            loaded->Unload();
    }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;

    T* get() const { return m_form; }
    T* operator->() const { return m_form; }
    T& operator*() const { return *m_form; }

private:
    T* m_form;
};

// The lines of a list or the items of a combo, in order.
template <class L>
QStringList Lines(const L& list)
{
    QStringList out;
    for (int i = 0; i < list.ListCount(); ++i)
        out << list.List(i);
    return out;
}

// The same, each as "text=item data".
template <class L>
QStringList LinesWithData(const L& list)
{
    QStringList out;
    for (int i = 0; i < list.ListCount(); ++i)
        out << list.List(i) + u'=' + list.ItemData(i);
    return out;
}

// Clicks the node with the mouse, on its text, as a user does: the tree selects it and raises
// NodeClick. The test fails when no node has the key.
inline void ClickNode(KeyedTree& tree, TreeNode* node)
{
    node->EnsureVisible();
    const QRect r = tree.visualItemRect(node);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(r.left() + qMin(r.width() / 2, 40), r.center().y()));
}

inline void ClickNode(KeyedTree& tree, const QString& key)
{
    TreeNode* node = tree.Node(key);
    QVERIFY2(node, qPrintable(QStringLiteral("no node ") + key));
    ClickNode(tree, node);
}
