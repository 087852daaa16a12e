#pragma once
// A scripted stand-in for every box the program can show. Install one per test case:
//
//     ScriptedUi ui;
//     ui.expect("确认要退出系统吗？", ui::vbNo);
//     ... act ...
//     QCOMPARE(ui.boxes().size(), 1);
//
// Each box the program shows is recorded and answered by the next expectation in order. A box
// that no expectation waits for, or whose text differs from the one expected, fails the running
// test with its text; expectations left over when the script is destroyed fail it too.
// Modal forms are shown, handed to the next onModal() action (which fills them and presses
// their buttons), and closed if the action left them open; nothing blocks.

#include "platform/ui/seams.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class ScriptedUi final : public ui::Backend {
public:
    struct Box {
        QString kind; // "msgbox", "inputbox", "file", "font", "modal"
        QString text; // prompt; for "modal" the form's class name
        QString title;
        int style = 0;          // buttons + icon for message boxes
        bool hourglass = false; // the wait cursor showed when the box came up
    };

    ScriptedUi();
    ~ScriptedUi() override;
    ScriptedUi(const ScriptedUi&) = delete;
    ScriptedUi& operator=(const ScriptedUi&) = delete;

    // The next message box must show exactly this text; it is answered with `answer`.
    // When title or style are given they must match too.
    ScriptedUi& expect(const QString& text, int answer = ui::vbOK, std::optional<QString> title = std::nullopt,
                       std::optional<int> style = std::nullopt);
    // The next input box is answered with this text (nullopt: cancelled).
    ScriptedUi& answerInput(std::optional<QString> text);
    // The next file choice returns this path (empty: cancelled).
    ScriptedUi& answerFile(const QString& path);
    // The next font choice returns this font (nullopt: cancelled).
    ScriptedUi& answerFont(std::optional<QFont> font);
    // The next modal form is handed to this action while it is shown.
    ScriptedUi& onModal(std::function<void(QWidget*)> action);

    const QList<Box>& boxes() const { return m_boxes; }
    // Texts of the message boxes shown, in order.
    QStringList messages() const;
    const QStringList& opened() const { return m_opened; }
    // Whether the wait cursor showed at each opening, in the order of opened().
    const QList<bool>& hourglassWhenOpened() const { return m_hourglassWhenOpened; }
    const QList<QStringList>& started() const { return m_started; }
    // The tones sounded, each as (hertz, milliseconds), in order.
    const QList<std::pair<int, int>>& beeps() const { return m_beeps; }
    int pending() const { return int(m_script.size()); }
    // Lets opening and starting fail, as when no program is associated.
    void setOpenSucceeds(bool ok) { m_openSucceeds = ok; }

    int msgBox(const QString& prompt, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString chooseFile(const ui::FileChoice& choice) override;
    std::optional<QFont> chooseFont(const QFont& initial) override;
    bool openWithAssociatedProgram(const QString& pathOrUrl) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    void runModal(QWidget* form) override;
    void beep(int hertz, int ms) override { m_beeps.append({hertz, ms}); }

private:
    struct Step {
        QString kind;
        QString text;
        int answer = 0;
        std::optional<QString> title;
        std::optional<int> style;
        std::optional<QString> input;
        std::optional<QFont> font;
        std::function<void(QWidget*)> action;
    };
    std::optional<Step> take(const QString& kind, const QString& shown);

    QList<Step> m_script;
    QList<Box> m_boxes;
    QStringList m_opened;
    QList<bool> m_hourglassWhenOpened;
    QList<QStringList> m_started;
    QList<std::pair<int, int>> m_beeps;
    bool m_openSucceeds = true;
};
