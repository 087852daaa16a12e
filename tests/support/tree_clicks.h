#pragma once
// Where a user clicks on a tree node: its check box, or its text clear of the check box.
// Header-only, so that only tests that use a tree link the widgets.

#include "platform/widgets/keyed_tree.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

inline QPoint CheckBoxCenter(KeyedTree& tree, TreeNode* node)
{
    QStyleOptionViewItem option;
    option.initFrom(tree.viewport());
    option.widget = &tree;
    option.rect = tree.visualItemRect(node);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = node->Text();
    return tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree).center();
}

// Ticks or unticks the node as the user does, with a click on its check box.
inline void ClickCheckBox(KeyedTree& tree, TreeNode* node)
{
    node->EnsureVisible();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, CheckBoxCenter(tree, node));
}
