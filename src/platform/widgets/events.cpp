/*
 * Gives Qt's check box, radio button and line edit VB's values and events, lets a handler see and
 * change each typed character as VB's KeyAscii, and ties a label to its control. CheckBox and
 * OptionButton raise Click from Qt's state signals, and TextBox raises Change on every text
 * change, from the user or from code. SetKeyPress puts one KeyPressFilter on a widget. It hands
 * key presses and input-method text to the handler, then passes them on, drops them, or types the
 * handler's character instead.
 */
#include "platform/widgets/events.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>

// ---- CheckBox ----

CheckBox::CheckBox(QWidget* parent) : CheckBox(QString(), parent) {}

CheckBox::CheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent)
{
    // stateChanged comes from the user's clicks and from SetValue alike, so code that changes the
    // state raises Click too.
    connect(this, &QCheckBox::stateChanged, this, [this] { emit Click(); });
}

int CheckBox::Value() const
{
    switch (checkState()) {
    case Qt::Unchecked: return vbUnchecked;
    case Qt::PartiallyChecked: return vbGrayed;
    case Qt::Checked: return vbChecked;
    }
    return vbUnchecked;
}

void CheckBox::SetValue(int value)
{
    // Any value other than vbUnchecked or vbGrayed checks the box: 5 gives Qt::Checked.
    const Qt::CheckState state = value == vbUnchecked ? Qt::Unchecked
                               : value == vbGrayed    ? Qt::PartiallyChecked
                                                      : Qt::Checked;
    setCheckState(state); // Qt raises stateChanged only when the state differs
}

// A click never leads to the grayed state: a grayed box becomes checked, and a checked box becomes
// unchecked.
void CheckBox::nextCheckState() { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }

// ---- OptionButton ----

OptionButton::OptionButton(QWidget* parent) : OptionButton(QString(), parent) {}

OptionButton::OptionButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent)
{
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // The button turned off by exclusivity raises nothing; only the button turned on raises
        // Click.
        if (on)
            emit Click();
    });
}

void OptionButton::SetValue(bool value)
{
    if (value || !isChecked()) {
        setChecked(value);
        return;
    }
    // An exclusive group refuses to clear its chosen button; VB lets code do it.
    const bool exclusive = autoExclusive();
    // Exclusivity is lifted for this one setChecked(false) and then restored.
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(exclusive);
}

// ---- TextBox ----

TextBox::TextBox(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { emit Change(); });
}

// ---- KeyPress ----

namespace {

class KeyPressFilter : public QObject {
public:
    KeyPressFilter(QObject* parent, std::function<void(int&)> handler) : QObject(parent), m_handler(std::move(handler))
    {
    }
    void setHandler(std::function<void(int&)> handler) { m_handler = std::move(handler); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // While the replacement event is sent, it is passed through so that the handler is not
        // asked about its own character.
        if (!m_handler || m_reinjecting)
            return false;
        if (event->type() == QEvent::KeyPress)
            return keyPress(watched, static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::InputMethod)
            inputMethod(static_cast<QInputMethodEvent*>(event));
        return false;
    }

private:
    // Keys that type nothing, such as the arrows, give 0 and pass untouched.
    static int KeyAsciiOf(const QKeyEvent* e)
    {
        switch (e->key()) {
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return 0; // moves the focus; never typed
        default: break;
        }
        const QList<uint> codes = e->text().toUcs4();
        return codes.isEmpty() ? 0 : int(codes.first());
    }

    bool keyPress(QObject* watched, QKeyEvent* e)
    {
        const int original = KeyAsciiOf(e);
        if (original == 0)
            return false;
        int key = original;
        m_handler(key);
        // An unchanged key lets the original event through, and 0 swallows it.
        if (key == original)
            return false;
        if (key == 0)
            return true;
        // Type the character the handler chose instead.
        const Qt::Key qtKey = key == 8  ? Qt::Key_Backspace
                            : key == 13 ? Qt::Key_Return
                            : key == 27 ? Qt::Key_Escape
                                        : Qt::Key_unknown;
        const char32_t code = char32_t(key);
        // If the handler turns 'a' (97) into 'A' (65), this sends a Key_unknown event with the
        // text "A" to the same widget.
        QKeyEvent replacement(QEvent::KeyPress, qtKey, e->modifiers(), QString::fromUcs4(&code, 1));
        m_reinjecting = true;
        QCoreApplication::sendEvent(watched, &replacement);
        m_reinjecting = false;
        return true;
    }

    // Each committed character goes to the handler in turn. With "ab" and 'b' set to 0, the commit
    // becomes "a". Preedit text is left alone.
    void inputMethod(QInputMethodEvent* e)
    {
        const QString commit = e->commitString();
        if (commit.isEmpty())
            return;
        QString kept;
        for (uint code : commit.toUcs4()) {
            int key = int(code);
            m_handler(key);
            if (key != 0) {
                const char32_t c = char32_t(key);
                kept += QString::fromUcs4(&c, 1);
            }
        }
        if (kept != commit)
            e->setCommitString(kept, e->replacementStart(), e->replacementLength());
    }

    std::function<void(int&)> m_handler;
    bool m_reinjecting = false;
};

} // namespace

void SetKeyPress(QWidget* widget, std::function<void(int& KeyAscii)> handler)
{
    // KeyPressFilter has no meta-object of its own, so find it by its C++ type.
    for (QObject* child : widget->children())
        if (auto* existing = dynamic_cast<KeyPressFilter*>(child)) {
            // A second call replaces the handler, so a widget has only one filter.
            existing->setHandler(std::move(handler));
            return;
        }
    widget->installEventFilter(new KeyPressFilter(widget, std::move(handler)));
}

// ---- captions ----

void LabelFor(QLabel* label, QWidget* control)
{
    label->setBuddy(control);
    QString caption = label->text();
    // "&&" is a literal ampersand while a single & marks the mnemonic, so "Save && &Exit" becomes
    // "Save & Exit".
    caption.replace(QLatin1String("&&"), QString(QChar(0xFFFF)));
    caption.remove(u'&');
    caption.replace(QChar(0xFFFF), u'&');
    control->setAccessibleName(caption.trimmed());
}
