#pragma once
// Form: the base of every dialog, carrying the life of a VB form.
//
//   Load       Form_Load runs once, when the dialog is created and before anybody writes
//              context into it. Openers get a dialog through LoadForm<T>() (one shared
//              instance per class, created and loaded on first use), so "the opener's first
//              touch loads it" holds. Do the design (controls, sizes) in the constructor and
//              the work in Form_Load.
//   Show       Show() shows the dialog modeless and brings it to the front: inside the main
//              window when the class is an MDI child (chosen in the constructor, like VB's
//              MDIChild property), else as a window of its own. ShowModal() shows a top-level
//              dialog modally through ui::RunModal and returns once it is closed.
//   Activate   Form_Activate runs when this form becomes the program's active form: on first
//              show, when it becomes the active MDI child after another child, when a modal
//              form opened over it closes, when the user comes back to it from another window
//              of this program, and when Show() brings it to the front while another form is
//              active. It does NOT run after a message box, input box or file/font dialog
//              closes (those are no forms), nor when another application hands the focus back
//              (the active form did not change). While a modal form runs, only it can become
//              active. An activation that comes while a statement waits for another program
//              that holds the database runs once that statement is over.
//   Unload     Unload() (or closing the window) runs Form_QueryUnload, then Form_Unload; either
//              can cancel by setting Cancel to non-zero, and the dialog stays as it was. An
//              unloaded dialog is gone: its window closes, the object is deleted once control
//              is back in the event loop (never before its own ShowModal() has returned), and
//              the next LoadForm<T>() creates and loads a new one.
//   Resize     Form_Resize runs whenever the client area changes size, the first showing
//              included (after Form_Load, before the first Form_Activate).
//
// Not carried: VB's implicit loading on any property access (use LoadForm<T>()), Hide (use
// Unload), showing an MDI child or an open modeless dialog modally (ShowModal then only brings
// it to the front), Deactivate, and UnloadMode. Do not delete a loaded form; unload it.
//
// Geometry is in twips like the designs: Left/Top/Width/Height are the outer edges (the MDI
// sub-window's frame, or the top-level window's frame once the window manager has drawn it),
// ScaleWidth/ScaleHeight the client area. See also twips_geometry.h for controls.
//
// A window never opens larger than the area it opens in: an MDI child the main window's client
// area, a window of its own the available part of its screen. When it opens, a window whose
// frame would not fit is made as large as the area allows, and its frame is kept inside the
// area, title bar and status bar in sight. A resizable dialog gives up the room above its
// smallest size first and lays itself out again. Where the area is smaller than the design
// itself, the controls keep the places the design gave them on a sheet of the design's size,
// which scrolls in the client area above the status bar (a scroll area named "formSheet");
// ScaleWidth/ScaleHeight are then the sheet's (the status bar's height included), and a control
// a handler adds to the form later goes onto the sheet too. A window that fits opens exactly as
// designed.
//
// A window keeps the size it wants as far as its area allows when the area changes under it (the
// main window resized, the screen's available part changed): a window made smaller gets its size
// back when the area grows, and is fitted again when it shrinks. The size a window wants is its
// design, or the size the user gave a resizable window since it opened: that one is the user's,
// and the window comes back to it, not to the design. A window that was inside its area moves
// only as far as it must to stay inside; one the user put partly outside stays where it is, as
// long as some of it is still in the area.

#include "platform/ui/seams.h"

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

class FormSheet;
class QMdiSubWindow;
class QScreen;
class MdiHost;
class StatusBar;

class Form : public QWidget {
    Q_OBJECT
public:
    enum Kind { TopLevel, MdiChild };

    explicit Form(const QString& name, Kind kind = TopLevel);
    ~Form() override;

    // Runs Form_Load once. LoadForm<T>() calls it; call it yourself only for a dialog you
    // create without the registry.
    void Load();
    bool IsLoaded() const { return m_loaded && !m_disposing; }
    bool IsMdiChild() const { return m_kind == MdiChild; }

    void Show();
    void ShowModal();
    // True when the dialog is gone; false when Form_QueryUnload or Form_Unload cancelled.
    bool Unload();

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    QString Tag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }

    // Twips.
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void Move(double left, std::optional<double> top = std::nullopt, std::optional<double> width = std::nullopt,
              std::optional<double> height = std::nullopt);
    double ScaleWidth() const;
    double ScaleHeight() const;

    // Gives the dialog a client area of width × height twips above its status bar (a form with
    // a status bar is that much taller). Fixed: the size cannot change and the frame offers no
    // maximise button, as a fixed dialog border has none. Sizable: only the starting size.
    // Sizable: only the starting size, which is also the smallest unless
    // SetMinimumClientSizeTwips says otherwise.
    enum class Border { Fixed, Sizable };
    void SetClientSizeTwips(double width, double height, Border border = Border::Fixed);
    // The smallest client area (above the status bar) a resizable dialog can be given, for a
    // dialog whose Form_Resize lays its areas out again: below it they would overlap.
    void SetMinimumClientSizeTwips(double width, double height);

    // The form's status bar, created once under that control name and kept docked along the
    // bottom edge of the client area whatever its size; a second call returns the same bar.
    // Give it its panels before SetClientSizeTwips, which leaves room for its height.
    StatusBar* AddStatusBar(const QString& name);
    // Null when the form has none.
    StatusBar* FormStatusBar() const { return m_statusBar; }

    // The frame that holds an MDI child inside the main window (null before Load, for a
    // top-level dialog, and when there is no main window).
    QMdiSubWindow* SubWindow() const;

    void setVisible(bool visible) override;

protected:
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_QueryUnload(int& Cancel) { Q_UNUSED(Cancel); }
    virtual void Form_Unload(int& Cancel) { Q_UNUSED(Cancel); }
    virtual void Form_Resize() {}

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Enter on a focused button presses it, as Space does, in every dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class FormActivation;
    friend class FormSheet;
    friend class MdiHost;

    bool askUnload();
    void dispose();

    QString m_tag;
    Kind m_kind;
    bool m_loaded = false;
    bool m_disposing = false;
    int m_modalDepth = 0;
    QPointer<QMdiSubWindow> m_subWindow;
    StatusBar* m_statusBar = nullptr;
    std::optional<QSizeF> m_clientTwips;
    std::optional<QSizeF> m_minimumClientTwips;
    Border m_border = Border::Sizable;

    // Made when the window opens smaller than its design (form.cpp).
    FormSheet* m_sheet = nullptr;
    // The size, status bar included, a window was given because the size it wants did not fit
    // its area; it stands in for the design until the area has room for that again.
    std::optional<QSize> m_fitted;
    // What a window without a fixed design wants: the size it opened with, or the one the user
    // gave it since. A fixed design wants its design.
    std::optional<QSize> m_wanted;
    // The size the window was last fitted to: found at another size, it has been sized since.
    std::optional<QSize> m_given;
    // The area it was last fitted in.
    std::optional<QRect> m_area;
    // A window of its own: the screen whose available part it follows.
    QMetaObject::Connection m_screenWatch;
    // The client area a form with no design size of its own had when it opened.
    std::optional<QSize> m_openedContent;
    // The frame a window of its own was fitted with before the window system had drawn one.
    std::optional<QMargins> m_frameAtFit;

    bool hasFixedDesign() const { return m_border == Border::Fixed && m_clientTwips.has_value(); }
    // The client area the design gives, status bar included, in pixels.
    QSize designSize() const;
    QSize wantedSize() const;
    void applyClientSize();
    void applyMinimumSize();
    void dockStatusBar();
    int statusBarHeight() const;
    // The client area above the status bar the controls need, in pixels (empty: no design).
    QSize contentSize() const;
    // Opening, and coming back from maximised, a window is kept inside its area; when the area
    // changes under it, it moves only as far as a new size needs.
    enum class Placing { KeepInside, WhereItIs };
    void fitIntoArea(Placing placing = Placing::KeepInside);
    QSize fittedInto(QSize wanted, QSize room);
    void areaChanged();
    void watchScreen(QScreen* screen);
    void fitContent();
    void refitOnceFramed();
};

// The registry of shared dialog instances: one per class.
namespace forms_detail {
Form* FindLoaded(std::type_index type);
void Register(std::type_index type, Form* form);
} // namespace forms_detail

// The loaded instance of T, or null. Never loads.
template <class T>
T* LoadedForm()
{
    static_assert(std::is_base_of_v<Form, T>, "dialogs derive from Form");
    return static_cast<T*>(forms_detail::FindLoaded(typeid(T)));
}

// The shared instance of T, created and loaded (Form_Load) when it is not loaded yet.
template <class T>
T* LoadForm()
{
    if (T* loaded = LoadedForm<T>())
        return loaded;
    T* form = new T();
    forms_detail::Register(typeid(T), form);
    form->Load();
    return form;
}

enum class Pointer { Default, Hourglass };

// What a menu item does for a modeless dialog: load it when it is not loaded (with the
// hourglass while it loads and shows, when asked), show it, bring it to the front. A dialog
// that is open already is only brought to the front; its Form_Load does not run again.
template <class T>
T* ShowForm(Pointer pointer = Pointer::Default)
{
    std::optional<ui::WaitCursor> wait;
    if (pointer == Pointer::Hourglass)
        wait.emplace();
    T* form = LoadForm<T>();
    form->Show();
    return form;
}

// The same for a modal dialog: the hourglass (when asked) covers loading only, and the
// pointer is the default while the dialog runs. Returns once the dialog is closed.
template <class T>
void ShowFormModal(Pointer pointer = Pointer::Default)
{
    T* form = nullptr;
    {
        std::optional<ui::WaitCursor> wait;
        if (pointer == Pointer::Hourglass)
            wait.emplace();
        form = LoadForm<T>();
    }
    form->ShowModal();
}
