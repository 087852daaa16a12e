#pragma once
// What every subsystem's steps of the scale benchmark (bench/steps/<folder>.cpp) are defined
// with: the list they add to, the sample of the large organisation they act on, and the pieces
// the dialogs' steps share (unloading a form, finding an item, counting nodes, the reference
// statements of the department tree).

#include "app/large_organisation.h"
#include "app/subsystems.h"
#include "scale_steps.h"

#include "platform/db/connection.h"
#include "platform/forms/form.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "shell/session.h"

#include <QLabel>

#include <QList>
#include <QString>

class MDIForm1;

// What a subsystem's Define<Name>Steps is given: the list to append its steps to, in the order
// they run, the main window, and the sample codes with the key of the sample department's node.
struct BenchSteps {
    QList<BenchStep>& steps;
    MDIForm1* main;
    LargeOrganisationSample sample;
    QString departmentKey;
};

#define SHUHENG_DECLARE_STEPS(Name) void Define##Name##Steps(BenchSteps& bench);
SHUHENG_SUBSYSTEMS(SHUHENG_DECLARE_STEPS)
#undef SHUHENG_DECLARE_STEPS

namespace bench {

// Deletes the dialogs that were unloaded.
void dispose();

template <class T>
void unload()
{
    if (T* form = LoadedForm<T>())
        form->Unload();
    dispose();
}

// The index of the item whose code (the text before the first blank) is `code`; -1 if none.
int indexOfItem(const ListBox& list, const QString& code);
// The index of the item that reads `text`; -1 if none.
int indexOfItem(const ComboBox& box, const QString& text);

// The position nodes under a department node (its child departments are not counted).
qint64 positionNodes(const TreeNode* department);
qint64 checkedNodes(const KeyedTree& tree);

// The statements as the dialogs' reference forms give them, values bound.

// The latest parent links: the same rows as the reference form's grouped subquery, asked as
// "no later link exists", which is cheaper and keeps its plan once the file has statistics
// (the grouped form then takes seconds, and would make a floor of no use).
extern const QString kDepartmentsLatest;
extern const QString kDepartmentsOpenLinks;
extern const QString kByLengthThenCode;
extern const QString kBySequence;
// Every subject of the chart, parents before their children.
extern const QString kAllSubjects;

// The active positions of a department, with their holders' names when `holder`.
FloorQuery departmentPositions(const QString& deptCode, bool holder);

} // namespace bench
