#pragma once
// MdiHost: the main window of the multiple-document kind, the base of MDIForm1.
//
// Its client area is a QMdiArea holding the MDI-child dialogs (Form::MdiChild). Strips that
// VB aligns to the top edge (the banner) go above the client area through AlignTop; they are
// not part of the client area, whose size is ScaleWidth/ScaleHeight in twips (CenterForm
// measures against it).
//
// There is one main window: Instance() reaches it from anywhere (null while none exists).
// Dialogs created while it exists become its children; MDI children live in its client area.
//
// Lifecycle as VB's MDIForm: MDIForm_Load once through Load(); MDIForm_Resize on every change
// of size, the first showing included; MDIForm_Unload when the user closes the window, which
// can cancel. Closing asks MDIForm_Unload first and only then unloads the children (each may
// refuse, and the window then stays open), so answering "No" to a closing question leaves
// every open dialog as it was. Not carried: MDIForm_QueryUnload, the Forms collection,
// Arrange, automatic loading of the main window by its name.

#include <QMainWindow>

class Form;
class QMdiArea;
class QMdiSubWindow;
class QVBoxLayout;

class MdiHost : public QMainWindow {
    Q_OBJECT
public:
    explicit MdiHost(QWidget* parent = nullptr);
    ~MdiHost() override;

    static MdiHost* Instance();

    void Load();

    QMdiArea* MdiArea() const { return m_area; }
    // Puts a strip above the client area, under the ones added before.
    void AlignTop(QWidget* strip);

    // The client area in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;

    // The active child dialog (the one that is or was last active inside the main window),
    // or null when no child is open.
    Form* ActiveChild() const;
    // Loaded child dialogs, shown or not.
    int ChildCount() const;
    // Unloads the active child (or, with none shown, a loaded one). False when there is no
    // child or it refused to unload.
    bool CloseActiveChild();
    // Unloads the active child again and again until none is left; each one that becomes
    // active on the way gets its Form_Activate, as in VB. Stops with false at the first child
    // that refuses, instead of asking it forever.
    bool CloseAllChildren();

protected:
    virtual void MDIForm_Load() {}
    virtual void MDIForm_Unload(int& Cancel) { Q_UNUSED(Cancel); }
    virtual void MDIForm_Resize() {}

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Form;
    // Gives an MDI-child dialog its frame in the client area, hidden, sized to the dialog.
    QMdiSubWindow* adopt(Form* form);

    QMdiArea* m_area = nullptr;
    QVBoxLayout* m_layout = nullptr;
    bool m_loaded = false;
};
