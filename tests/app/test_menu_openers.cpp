// Every dialog the main menu names is registered once the program's subsystems are: no menu
// item answers that its function is not available.

#include "app/subsystems.h"
#include "shell/dialog_openers.h"
#include "shell/main_menu.h"

#include <QTest>

class TestMenuOpeners : public QObject {
    Q_OBJECT
private slots:
    void everyMenuDialogHasAnOpener()
    {
        RegisterDialogOpeners();
        QStringList missing;
        int dialogs = 0;
        for (const MenuEntry& entry : MainMenu()) {
            if (entry.kind != MenuKind::Child && entry.kind != MenuKind::Modal)
                continue;
            ++dialogs;
            if (!FindDialogOpener(entry.dialog))
                missing << entry.name + QStringLiteral(" (") + entry.dialog + u')';
        }
        QVERIFY(dialogs > 0);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestMenuOpeners)
#include "test_menu_openers.moc"
