#include "platform/forms/form.h"

#include "platform/db/connection.h"
#include "platform/forms/mdi_host.h"
#include "platform/forms/twips_geometry.h"
#include "platform/vb/twips.h"
#include "platform/widgets/status_bar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QWindow>

#include <utility>
#include <vector>

// Decides when a form's Form_Activate runs. It remembers the program's active form and runs
// the handler only when another form takes that place, so anything that takes the focus away
// and gives it back to the same form (a message box, a file dialog, another application)
// runs nothing.
//
// Sources of a change:
//   - explicit: a top-level form being shown, Show() bringing a form to the front, and the
//     end of a modal form, which hands the activation back to the form that had it before;
//   - the window system: the main window's active sub-window changing, and the focus moving
//     between this program's windows. While a modal form runs, these can only activate that
//     modal form, so a stray activation of a window under it cannot run a handler early.
//
// While a statement waits for another program that holds the database, the event loop runs
// and the window manager may activate windows, but a handler would read or write inside the
// wait. Such an activation runs once the wait is over, once per form however often it came,
// in the order of each form's last activation.
class FormActivation : public QObject {
public:
    static FormActivation& instance()
    {
        static QPointer<FormActivation> self;
        if (!self)
            self = new FormActivation(qApp);
        return *self;
    }

    void explicitly(Form* form) { activate(form); }

    void fromWindowSystem(Form* form)
    {
        if (!m_modals.empty() && m_modals.back() != form)
            return;
        activate(form);
    }

    Form* last() const { return m_last; }

    void enterModal(Form* form) { m_modals.emplace_back(form); }

    void leaveModal(Form* previous)
    {
        if (!m_modals.empty())
            m_modals.pop_back();
        if (previous == m_last)
            return;
        m_last = previous;
        if (previous && previous->IsLoaded() && previous->isVisible())
            previous->Form_Activate();
    }

private:
    explicit FormActivation(QObject* parent) : QObject(parent)
    {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &FormActivation::focusMoved);
    }

    void activate(Form* form)
    {
        if (!form || !form->IsLoaded())
            return;
        if (db::LockWaitInProgress()) {
            putOff(form);
            return;
        }
        if (form == m_last)
            return;
        m_last = form;
        form->Form_Activate();
    }

    void putOff(Form* form)
    {
        if (m_putOff.empty() && form == m_last)
            return;
        std::erase(m_putOff, form);
        m_putOff.emplace_back(form);
        if (m_putOff.size() == 1)
            db::AfterLockWait([] { instance().runPutOff(); });
    }

    void runPutOff()
    {
        const std::vector<QPointer<Form>> forms = std::exchange(m_putOff, {});
        for (const QPointer<Form>& form : forms)
            if (form && form->isVisible())
                fromWindowSystem(form);
    }

    // The window that got the focus stands for a form when it is a top-level form, or the
    // main window with an active child. Any other window (boxes, file dialogs) changes nothing;
    // no window at all means another application has the focus.
    void focusMoved(QWindow* window)
    {
        if (!window)
            return;
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget* top : tops) {
            if (top->windowHandle() != window)
                continue;
            if (auto* form = qobject_cast<Form*>(top)) {
                if (form->isVisible())
                    fromWindowSystem(form);
            } else if (auto* host = qobject_cast<MdiHost*>(top)) {
                if (Form* child = host->ActiveChild(); child && child->isVisible())
                    fromWindowSystem(child);
            }
            return;
        }
    }

    QPointer<Form> m_last;
    std::vector<QPointer<Form>> m_modals;
    std::vector<QPointer<Form>> m_putOff; // activations that came while a statement waited
};

namespace forms_detail {

namespace {
std::vector<std::pair<std::type_index, QPointer<Form>>>& Registry()
{
    static std::vector<std::pair<std::type_index, QPointer<Form>>> registry;
    return registry;
}

void Forget(const Form* form)
{
    auto& registry = Registry();
    std::erase_if(registry, [form](const auto& entry) { return entry.second.isNull() || entry.second == form; });
}
} // namespace

Form* FindLoaded(std::type_index type)
{
    for (const auto& [key, form] : Registry())
        if (key == type && form && form->IsLoaded())
            return form;
    return nullptr;
}

void Register(std::type_index type, Form* form)
{
    auto& registry = Registry();
    std::erase_if(registry, [type](const auto& entry) { return entry.first == type || entry.second.isNull(); });
    registry.emplace_back(type, form);
}

} // namespace forms_detail

namespace {
// Without any hint a window gets every button; naming the ones it keeps is how the maximise
// button goes. A form that chose its own hints keeps them, less maximise.
Qt::WindowFlags WithoutMaximise(Qt::WindowFlags flags)
{
    if (!flags.testFlag(Qt::CustomizeWindowHint))
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
               | Qt::WindowCloseButtonHint;
    return flags & ~Qt::WindowMaximizeButtonHint;
}

QWidget* OwnerFor(Form::Kind kind)
{
    // Top-level dialogs belong to the main window (they stay over it and go with it); an MDI
    // child gets its parent when it is placed in the client area.
    return kind == Form::TopLevel ? MdiHost::Instance() : nullptr;
}
} // namespace

namespace {
// A dialog window is announced as a dialog on the accessibility bus, so that a screen reader
// reads its title as such; Qt would give a plain widget window no role of its own. (The class
// name is "Form" for every dialog: the dialogs have no meta-object of their own.)
QAccessibleInterface* AccessibleForm(const QString& className, QObject* object)
{
    if (className != QLatin1String("Form"))
        return nullptr;
    auto* form = qobject_cast<Form*>(object);
    if (!form || form->IsMdiChild())
        return nullptr;
    return new QAccessibleWidget(form, QAccessible::Dialog);
}
} // namespace

Form::Form(const QString& name, Kind kind) : QWidget(OwnerFor(kind), Qt::Window), m_kind(kind)
{
    static const bool accessible = [] {
        QAccessible::installFactory(AccessibleForm);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(name);
}

Form::~Form() { forms_detail::Forget(this); }

QMdiSubWindow* Form::SubWindow() const { return m_subWindow; }

void Form::Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (m_kind == MdiChild)
        if (MdiHost* host = MdiHost::Instance()) {
            m_subWindow = host->adopt(this);
            if (m_border == Border::Fixed && m_clientTwips)
                m_subWindow->setWindowFlags(WithoutMaximise(m_subWindow->windowFlags()));
            applyMinimumSize();
            // Once one child is maximised the main window maximises every child it activates,
            // those without a maximise button too. A dialog of fixed size then fills the frame
            // as it grows (its controls where the design put them, its status bar along the
            // bottom edge) instead of floating in the middle of it.
            connect(m_subWindow, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates state) {
                if (m_border != Border::Fixed || !m_clientTwips)
                    return;
                if (!state.testFlag(Qt::WindowMaximized)) {
                    applyClientSize();
                    return;
                }
                setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                setGeometry(m_subWindow->contentsRect());
            });
        }
    Form_Load();
}

void Form::Show()
{
    Load(); // does nothing for a loaded form
    if (m_disposing)
        return;
    if (m_subWindow) {
        QWidget::setVisible(true);
        m_subWindow->show();
        m_subWindow->raise();
        if (QMdiArea* area = m_subWindow->mdiArea())
            area->setActiveSubWindow(m_subWindow);
    } else {
        show();
        raise();
        activateWindow();
    }
    FormActivation::instance().explicitly(this);
}

void Form::ShowModal()
{
    Load();
    if (m_disposing)
        return;
    if (m_subWindow || isVisible()) {
        // An MDI child cannot be modal, nor can a dialog that is open modeless already.
        Show();
        return;
    }
    FormActivation& activation = FormActivation::instance();
    QPointer<Form> previous = activation.last();
    QPointer<Form> self(this);
    ++m_modalDepth;
    activation.enterModal(this);
    ui::RunModal(this);
    activation.leaveModal(previous);
    if (!self)
        return;
    --m_modalDepth;
    if (m_disposing && m_modalDepth == 0)
        deleteLater();
}

bool Form::Unload()
{
    if (m_disposing)
        return true;
    if (m_loaded && !askUnload())
        return false;
    dispose();
    return true;
}

bool Form::askUnload()
{
    int cancel = 0;
    Form_QueryUnload(cancel);
    if (cancel != 0 || m_disposing)
        return cancel == 0;
    Form_Unload(cancel);
    return cancel == 0;
}

void Form::dispose()
{
    if (m_disposing)
        return;
    m_disposing = true;
    forms_detail::Forget(this);
    if (m_subWindow) {
        // Closing the frame (not just hiding it) makes the client area activate the next
        // child. When the frame's own close brought us here, Qt ignores the nested close.
        m_subWindow->close();
        m_subWindow->deleteLater();
        return;
    }
    hide();
    if (m_modalDepth == 0)
        deleteLater();
}

void Form::closeEvent(QCloseEvent* event)
{
    if (m_disposing || !m_loaded || askUnload()) {
        event->accept();
        dispose();
    } else {
        event->ignore();
    }
}

void Form::SetClientSizeTwips(double width, double height, Border border)
{
    m_clientTwips = QSizeF(width, height);
    m_border = border;
    applyClientSize();
}

StatusBar* Form::AddStatusBar(const QString& name)
{
    if (!m_statusBar) {
        m_statusBar = new StatusBar(this);
        m_statusBar->setObjectName(name);
        m_statusBar->setSizeGripEnabled(false);
        dockStatusBar();
        if (m_clientTwips)
            applyClientSize();
    }
    return m_statusBar;
}

void Form::applyClientSize()
{
    const int barHeight = m_statusBar ? m_statusBar->sizeHint().height() : 0;
    const QSize size(vb::TwipsToPixelsX(m_clientTwips->width()), vb::TwipsToPixelsY(m_clientTwips->height()) + barHeight);
    if (m_border == Border::Fixed && m_subWindow && m_subWindow->isMaximized()) {
        setMinimumSize(size); // maximised: the frame decides the size, the design is the least
    } else if (m_border == Border::Fixed) {
        setFixedSize(size);
        setWindowFlags(WithoutMaximise(windowFlags()));
        if (m_subWindow)
            m_subWindow->setWindowFlags(WithoutMaximise(m_subWindow->windowFlags()));
    } else {
        resize(size);
        applyMinimumSize();
    }
}

void Form::SetMinimumClientSizeTwips(double width, double height)
{
    m_minimumClientTwips = QSizeF(width, height);
    applyMinimumSize();
}

// A resizable dialog that does not lay itself out again keeps its design size as the smallest;
// one with its own smallest size keeps that. The frame in the main window follows.
void Form::applyMinimumSize()
{
    if (m_border == Border::Fixed && m_clientTwips)
        return;
    const std::optional<QSizeF> smallest = m_minimumClientTwips ? m_minimumClientTwips : m_clientTwips;
    if (!smallest)
        return;
    const int barHeight = m_statusBar ? m_statusBar->sizeHint().height() : 0;
    const QSize size(vb::TwipsToPixelsX(smallest->width()), vb::TwipsToPixelsY(smallest->height()) + barHeight);
    setMinimumSize(size);
    if (m_subWindow) {
        const QMargins frame = m_subWindow->contentsMargins();
        m_subWindow->setMinimumSize(size.grownBy(frame));
    }
}

void Form::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier && !event->isAutoRepeat()) {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (button && isAncestorOf(button) && button->isEnabled() && button->isVisible()) {
            button->click();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void Form::dockStatusBar()
{
    if (!m_statusBar)
        return;
    const int barHeight = m_statusBar->sizeHint().height();
    m_statusBar->setGeometry(0, height() - barHeight, width(), barHeight);
    m_statusBar->raise();
}

void Form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    dockStatusBar();
    if (IsLoaded())
        Form_Resize();
}

void Form::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // A top-level dialog becomes the active form when it appears; an MDI child becomes active
    // through its frame (Show, and the client area's activation).
    if (visible && isWindow() && isVisible() && IsLoaded())
        FormActivation::instance().explicitly(this);
}

double Form::Left() const { return TwipsLeft(*this); }
double Form::Top() const { return TwipsTop(*this); }
double Form::Width() const { return TwipsWidth(*this); }
double Form::Height() const { return TwipsHeight(*this); }

void Form::Move(double left, std::optional<double> top, std::optional<double> width, std::optional<double> height)
{
    TwipsMove(*this, left, top, width, height);
}

double Form::ScaleWidth() const { return TwipsScaleWidth(*this); }
double Form::ScaleHeight() const { return TwipsScaleHeight(*this); }

// The main window's part of the activation rule lives here, next to the rule itself.
void MdiHostActivated(QMdiSubWindow* window)
{
    if (!window)
        return;
    if (auto* form = qobject_cast<Form*>(window->widget()))
        FormActivation::instance().fromWindowSystem(form);
}
