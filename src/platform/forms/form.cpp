#include "platform/forms/form.h"

#include "platform/db/connection.h"
#include "platform/forms/mdi_host.h"
#include "platform/forms/twips_geometry.h"
#include "platform/forms/window_area.h"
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
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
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

// ---------------------------------------------------------------------------------------------
// The sheet of a window that opened smaller than its design: the form's controls move onto it
// as they stand, and it scrolls in the client area above the status bar, which stays docked
// along the bottom edge. It is made only then, so a window that fits keeps its controls on the
// form itself, exactly as designed.

namespace {
// The form's controls in the order Tab visits them.
QList<QWidget*> FocusChainWithin(QWidget& form)
{
    QList<QWidget*> chain;
    for (QWidget* w = form.nextInFocusChain(); w && w != &form; w = w->nextInFocusChain())
        if (form.isAncestorOf(w))
            chain.append(w);
    return chain;
}
} // namespace

class FormSheet final : public QObject {
public:
    explicit FormSheet(Form& form) : QObject(&form), m_form(form)
    {
        const QList<QWidget*> chain = FocusChainWithin(form);
        QWidget* focused = QApplication::focusWidget();
        if (!form.isAncestorOf(focused))
            focused = nullptr;
        m_scroller = new QScrollArea(&form);
        m_scroller->setObjectName(QStringLiteral("formSheet"));
        m_scroller->setFrameShape(QFrame::NoFrame);
        m_scroller->setFocusPolicy(Qt::NoFocus);
        m_sheet = new QWidget;
        const QObjectList children = form.children();
        for (QObject* child : children)
            if (child->isWidgetType())
                adopt(static_cast<QWidget*>(child));
        m_scroller->setWidget(m_sheet);
        // A control that changes its parent goes to the end of the window's Tab order; the
        // dialog's order stands.
        for (qsizetype i = 1; i < chain.size(); ++i)
            QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
        m_scroller->lower();
        m_scroller->show();
        if (focused)
            focused->setFocus();
        m_sheet->installEventFilter(this);
        form.installEventFilter(this);
    }

    QWidget* sheet() const { return m_sheet; }

    // The scroll area takes the client area above the status bar; the sheet is the design's
    // size, or the room the scroll bars leave where that is larger (a maximised window).
    void layOut()
    {
        const QSize client(m_form.width(), std::max(0, m_form.height() - m_form.statusBarHeight()));
        const QSize content = m_form.contentSize();
        const int extent = m_scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroller);
        QSize room = client;
        bool across = content.width() > room.width();
        bool down = content.height() > room.height();
        if (across)
            room.rheight() -= extent;
        if (down)
            room.rwidth() -= extent;
        // A bar takes room from the other direction, which may then need its bar too.
        if (!across && content.width() > room.width()) {
            across = true;
            room.rheight() -= extent;
        }
        if (!down && content.height() > room.height()) {
            down = true;
            room.rwidth() -= extent;
        }
        // The bars are decided here: a scroll area that decides them itself measures with the
        // bars it shows, and keeps both once it had them, though the window grew to its design.
        m_scroller->setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        m_scroller->setVerticalScrollBarPolicy(down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        m_scroller->setGeometry(QRect(QPoint(0, 0), client));
        m_sheet->resize(content.expandedTo(room));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_sheet && event->type() == QEvent::Resize) {
            // The sheet is the area the dialog lays out.
            if (m_form.IsLoaded())
                m_form.Form_Resize();
        } else if (watched == &m_form && event->type() == QEvent::ChildAdded) {
            // A control a handler puts on the form goes onto the sheet as soon as it is made.
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                QMetaObject::invokeMethod(
                    this, [this, widget = QPointer<QWidget>(static_cast<QWidget*>(child))] { adopt(widget); },
                    Qt::QueuedConnection);
        }
        return false;
    }

private:
    void adopt(QWidget* child)
    {
        if (!child || child == m_scroller || child == m_form.m_statusBar || child->isWindow()
            || child->parentWidget() != &m_form)
            return;
        const bool shown = !child->isHidden();
        child->setParent(m_sheet);
        if (shown)
            child->show();
    }

    Form& m_form;
    QScrollArea* m_scroller = nullptr;
    QWidget* m_sheet = nullptr;
};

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
            // A frame smaller than the design (a small client area) scrolls the design in it.
            connect(m_subWindow, &QMdiSubWindow::windowStateChanged, this,
                    [this](Qt::WindowStates old, Qt::WindowStates state) {
                        const bool restored = old.testFlag(Qt::WindowMaximized) && !state.testFlag(Qt::WindowMaximized);
                        if (m_border == Border::Fixed && m_clientTwips) {
                            if (!state.testFlag(Qt::WindowMaximized)) {
                                applyClientSize();
                            } else {
                                setMinimumSize(0, 0);
                                setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                                setGeometry(m_subWindow->contentsRect());
                            }
                        }
                        // Restored, it gets its design size back where that fits.
                        if (restored)
                            fitIntoArea();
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
        setVisible(true);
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

QSize Form::designSize() const
{
    return {vb::TwipsToPixelsX(m_clientTwips->width()), vb::TwipsToPixelsY(m_clientTwips->height()) + statusBarHeight()};
}

QSize Form::wantedSize() const { return hasFixedDesign() ? designSize() : m_wanted.value_or(size()); }

void Form::applyClientSize()
{
    const QSize design = designSize();
    const QSize size = m_border == Border::Fixed && m_fitted ? *m_fitted : design;
    if (m_border == Border::Fixed && m_subWindow && m_subWindow->isMaximized()) {
        return; // maximised: the frame decides the size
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
    QSize size(vb::TwipsToPixelsX(smallest->width()), vb::TwipsToPixelsY(smallest->height()) + statusBarHeight());
    if (m_fitted)
        size = size.boundedTo(*m_fitted);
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

int Form::statusBarHeight() const { return m_statusBar ? m_statusBar->sizeHint().height() : 0; }

QSize Form::contentSize() const
{
    const auto pixels = [](const QSizeF& twips) {
        return QSize(vb::TwipsToPixelsX(twips.width()), vb::TwipsToPixelsY(twips.height()));
    };
    if (m_border == Border::Fixed && m_clientTwips)
        return pixels(*m_clientTwips);
    if (m_minimumClientTwips)
        return pixels(*m_minimumClientTwips);
    if (m_clientTwips)
        return pixels(*m_clientTwips);
    return m_openedContent.value_or(QSize());
}

void Form::fitIntoArea(Placing placing)
{
    QWidget* outer = this;
    QRect area;
    QMargins frame;
    if (m_subWindow) {
        const QMdiArea* mdi = m_subWindow->mdiArea();
        if (!mdi || !mdi->isVisible() || m_subWindow->isMinimized())
            return; // no client area to measure yet, or nothing of the window in it
        outer = m_subWindow;
        area = MdiClientArea(*mdi);
        frame = m_subWindow->contentsMargins();
    } else if (isWindow()) {
        if (isMinimized())
            return;
        frame = ExpectedFrame(*this);
        area = AvailableScreenArea(QRect(pos(), size().grownBy(frame)).center());
    }
    const QSize room = area.size().shrunkBy(frame);
    if (room.isEmpty())
        return;
    if (m_subWindow ? m_subWindow->isMaximized() : bool(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // The area decides the size; the smallest must not be larger than it, and a design
        // larger than the area scrolls.
        const QSize needed = QSize(0, statusBarHeight()) + contentSize();
        if (needed.width() > room.width() || needed.height() > room.height())
            m_fitted = needed.boundedTo(room);
        setMinimumSize(minimumSize().boundedTo(room));
        if (!m_subWindow && (width() > room.width() || height() > room.height())) {
            // Held larger by the smallest size it had; resizing drops the state, which stays.
            const Qt::WindowStates state = windowState();
            resize(size().boundedTo(room));
            setWindowState(state);
        }
        if (m_subWindow)
            m_subWindow->setMinimumSize(m_subWindow->minimumSize().boundedTo(area.size()));
        return;
    }
    if (!m_subWindow && !isVisible())
        m_frameAtFit = frame;
    // A window the area changes under that was inside it stays inside; one the user put partly
    // outside stays where it is while some of it is still in the area.
    const QRect before = m_subWindow ? m_subWindow->geometry() : QRect(pos(), size().grownBy(frame));
    if ((m_area && m_area->contains(before) && !area.contains(before)) || !area.intersects(before))
        placing = Placing::KeepInside;
    m_area = area;
    // An MDI child's frame may have been sized (Move) while it was hidden; the form follows it
    // only once shown.
    const QSize now = m_subWindow ? m_subWindow->size().shrunkBy(frame) : size();
    // A size this fitting did not give is the one the window opens with, or the user's.
    if (!hasFixedDesign() && now != m_given)
        m_wanted = now;
    const QSize wanted = wantedSize();
    const QSize target = fittedInto(wanted, room);
    m_fitted = target == wanted ? std::nullopt : std::optional(target);
    m_given = target;
    if (target != now) {
        // A child takes its new size from its frame, as from the user's hand, so that it lays
        // itself out (Form_Resize) measuring the frame at the size it is given.
        if (!hasFixedDesign())
            applyMinimumSize();
        setMinimumSize(minimumSize().boundedTo(target));
        setMaximumSize(maximumSize().expandedTo(target));
        if (m_subWindow) {
            m_subWindow->setMinimumSize(m_subWindow->minimumSize().boundedTo(target.grownBy(frame)));
            m_subWindow->resize(target.grownBy(frame));
        }
        if (hasFixedDesign())
            setFixedSize(target);
        else
            resize(target);
        placing = Placing::KeepInside;
    }
    fitContent();
    if (placing == Placing::KeepInside) {
        // For a window, pos() is its frame's.
        const QPoint at = outer->pos();
        const QPoint inside = KeptInside(at, m_subWindow ? m_subWindow->size() : size().grownBy(frame), area);
        if (inside != at)
            outer->move(inside);
    }
}

// What the window wants, where the room allows it; else as large as the room allows.
QSize Form::fittedInto(QSize wanted, QSize room)
{
    QSize fitted = wanted.boundedTo(room);
    if (fitted == wanted)
        return wanted;
    const int bar = statusBarHeight();
    if (contentSize().isEmpty())
        m_openedContent = QSize(wanted.width(), wanted.height() - bar);
    const QSize content = contentSize();
    // Where the design itself is cut, the sheet's scroll bar across the cut takes room beside
    // the design, where the area has it.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (fitted.height() - bar < content.height())
        fitted.setWidth(std::min(room.width(), std::max(fitted.width(), content.width() + extent)));
    if (fitted.width() < content.width())
        fitted.setHeight(std::min(room.height(), std::max(fitted.height(), content.height() + bar + extent)));
    return fitted;
}

void Form::areaChanged()
{
    if (IsLoaded() && isVisible())
        fitIntoArea(Placing::WhereItIs);
}

void Form::watchScreen(QScreen* screen)
{
    disconnect(m_screenWatch);
    if (screen)
        m_screenWatch = connect(screen, &QScreen::availableGeometryChanged, this, &Form::areaChanged);
}

void Form::fitContent()
{
    // Only a window made smaller than its design gets a sheet: a status bar that grew with its
    // panels after the form was sized takes its few pixels from the design, as it always did.
    const QSize content = contentSize();
    if (!m_sheet && m_fitted && (width() < content.width() || height() - statusBarHeight() < content.height()))
        m_sheet = new FormSheet(*this);
    if (m_sheet)
        m_sheet->layOut();
}

void Form::refitOnceFramed()
{
    if (!m_frameAtFit || !isVisible())
        return;
    const QMargins drawn = DrawnFrame(*this);
    if (drawn.isNull())
        return;
    const QMargins expected = *std::exchange(m_frameAtFit, std::nullopt);
    if (drawn != expected)
        fitIntoArea();
}

void Form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    dockStatusBar();
    fitContent();
    refitOnceFramed();
    // With a sheet, the sheet's own size changes run Form_Resize.
    if (!m_sheet && IsLoaded())
        Form_Resize();
}

void Form::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    refitOnceFramed();
}

void Form::setVisible(bool visible)
{
    if (visible && !isVisible())
        fitIntoArea();
    QWidget::setVisible(visible);
    // A window of its own follows the available part of the screen it is on; the main window
    // tells its children when its client area changes.
    if (visible && isWindow())
        if (QWindow* window = windowHandle()) {
            connect(window, &QWindow::screenChanged, this, &Form::watchScreen, Qt::UniqueConnection);
            if (!m_screenWatch)
                watchScreen(window->screen());
        }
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

double Form::ScaleWidth() const
{
    return m_sheet ? vb::PixelsToTwipsX(m_sheet->sheet()->width()) : TwipsScaleWidth(*this);
}

double Form::ScaleHeight() const
{
    return m_sheet ? vb::PixelsToTwipsY(m_sheet->sheet()->height() + statusBarHeight()) : TwipsScaleHeight(*this);
}

// The main window's part of the activation rule lives here, next to the rule itself.
void MdiHostActivated(QMdiSubWindow* window)
{
    if (!window)
        return;
    if (auto* form = qobject_cast<Form*>(window->widget()))
        FormActivation::instance().fromWindowSystem(form);
}
