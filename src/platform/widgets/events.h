#pragma once
// Check boxes, option buttons and text boxes that raise their VB events, so that a dialog only
// connects its handler:
//
//     connect(Check1, &CheckBox::Click, this, [this] { Check1_Click(); });
//
// The rule they carry: a value set from code raises the same event as the user's change, but
// only when the value really changes; setting the value a control already has raises nothing.
// (A dialog that must act on the user's click alone connects QAbstractButton::clicked, which
// Qt raises for the user only.) To show a stored value without running the handler, hold a
// QSignalBlocker on the control while setting it.
//
// Also here: the KeyPress hook of VB (the handler sees the typed character and may drop or
// replace it) and the caption of a control for accessibility.

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>

class QLabel;

// VB's CheckBox. Value 0 is clear, 1 ticked, 2 grey; grey is set from code only, and a user's
// click on a grey box ticks it (a click toggles between 0 and 1 and never reaches grey).
// Click is raised after every change of Value, by the user or from code.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    enum : int { vbUnchecked = 0, vbChecked = 1, vbGrayed = 2 };

    explicit CheckBox(QWidget* parent = nullptr);
    explicit CheckBox(const QString& caption, QWidget* parent = nullptr);

    int Value() const;
    // Values other than 0, 1 and 2 are taken as 1, as VB takes any non-zero value below 2.
    void SetValue(int value);

signals:
    void Click();

protected:
    void nextCheckState() override;
};

// VB's OptionButton. Options with the same parent widget form one group (like VB's container):
// choosing one clears the others. Click is raised on the option that becomes chosen, by the
// user or from code; the option that is cleared raises nothing, and choosing the option that is
// already chosen raises nothing either. Unlike a plain QRadioButton, SetValue(false) clears a
// chosen option, leaving its group with none chosen, as VB allows.
class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    explicit OptionButton(QWidget* parent = nullptr);
    explicit OptionButton(const QString& caption, QWidget* parent = nullptr);

    bool Value() const { return isChecked(); }
    void SetValue(bool value);

signals:
    void Click();
};

// VB's single-line TextBox. Change is raised on every change of the text, typed or set from
// code (QLineEdit::textChanged, which Qt raises for both), not when the same text is set again.
// Tag holds the name of the column the box edits.
// Not carried: VB's MaxLength limits typing only; QLineEdit's maxLength also cuts text set from
// code. Multi-line boxes are plain QPlainTextEdit.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString& text) { setText(text); }
    QString Tag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }

signals:
    void Change();

private:
    QString m_tag;
};

// VB's KeyPress on any widget that takes typing (a text box, an editable ComboBox, a
// QPlainTextEdit). Before a character reaches the widget the handler gets its code in KeyAscii:
// the character's Unicode value, 8 for Backspace, 13 for Enter, 27 for Escape (control
// characters such as Ctrl+V = 22 as VB gives them). Setting KeyAscii to 0 drops the key;
// setting another code types that character instead. Characters that an input method commits
// (Chinese input) pass through the handler one by one as well. Keys that type nothing (arrows,
// Delete, function keys) do not reach it, as in VB.
// Replaces a handler set before. The handler lives as long as the widget.
void SetKeyPress(QWidget* widget, std::function<void(int& KeyAscii)> handler);

// Makes `label` the caption of `control`: the label's mnemonic moves the focus to the control,
// and the control's accessible name is the label's text (without "&" markers and surrounding
// blanks), which screen readers and outside test drivers read.
void LabelFor(QLabel* label, QWidget* control);
