#include "platform/forms/mdi_host.h"

#include "platform/forms/form.h"
#include "platform/vb/twips.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

// Defined next to the activation rule (form.cpp).
void MdiHostActivated(QMdiSubWindow* window);

namespace {
MdiHost* g_host = nullptr;

Form* FormIn(QMdiSubWindow* window) { return window ? qobject_cast<Form*>(window->widget()) : nullptr; }
} // namespace

MdiHost::MdiHost(QWidget* parent) : QMainWindow(parent)
{
    auto* central = new QWidget(this);
    m_layout = new QVBoxLayout(central);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_area = new QMdiArea(central);
    // When the active child closes, the one that was active before it takes its place, as
    // Windows does, not the next one by creation.
    m_area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // A child larger than the client area can be scrolled to.
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_layout->addWidget(m_area, 1);
    setCentralWidget(central);
    connect(m_area, &QMdiArea::subWindowActivated, this, &MdiHostActivated);
    m_area->installEventFilter(this);
    if (!g_host)
        g_host = this;
}

MdiHost::~MdiHost()
{
    if (g_host == this)
        g_host = nullptr;
    // The children go with the main window; they must not activate one another on the way.
    disconnect(m_area, nullptr, this, nullptr);
}

MdiHost* MdiHost::Instance() { return g_host; }

void MdiHost::Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    MDIForm_Load();
}

void MdiHost::AlignTop(QWidget* strip) { m_layout->insertWidget(m_layout->count() - 1, strip); }

double MdiHost::ScaleWidth() const { return vb::PixelsToTwipsX(m_area->viewport()->width()); }
double MdiHost::ScaleHeight() const { return vb::PixelsToTwipsY(m_area->viewport()->height()); }

Form* MdiHost::ActiveChild() const
{
    Form* form = FormIn(m_area->currentSubWindow());
    return form && form->IsLoaded() ? form : nullptr;
}

int MdiHost::ChildCount() const
{
    int count = 0;
    for (QMdiSubWindow* window : m_area->subWindowList())
        if (Form* form = FormIn(window); form && form->IsLoaded())
            ++count;
    return count;
}

bool MdiHost::CloseActiveChild()
{
    Form* form = ActiveChild();
    if (!form) {
        for (QMdiSubWindow* window : m_area->subWindowList(QMdiArea::StackingOrder))
            if (Form* loaded = FormIn(window); loaded && loaded->IsLoaded())
                form = loaded;
    }
    return form && form->Unload();
}

bool MdiHost::CloseAllChildren()
{
    while (ChildCount() > 0)
        if (!CloseActiveChild())
            return false;
    return true;
}

QMdiSubWindow* MdiHost::adopt(Form* form)
{
    const QSize size = form->size();
    QMdiSubWindow* window = m_area->addSubWindow(form);
    const QMargins frame = window->contentsMargins();
    window->resize(size.width() + frame.left() + frame.right(), size.height() + frame.top() + frame.bottom());
    window->hide();
    return window;
}

bool MdiHost::eventFilter(QObject* watched, QEvent* event)
{
    // The client area has its new size before it lays itself out: a child fitted now is inside
    // it by the time the client area decides whether it needs scroll bars, and a maximised one
    // gives up a smallest size that would hold its frame larger than the area.
    if (watched == m_area && event->type() == QEvent::Resize)
        for (QMdiSubWindow* window : m_area->subWindowList())
            if (Form* form = FormIn(window))
                form->areaChanged();
    return QMainWindow::eventFilter(watched, event);
}

void MdiHost::closeEvent(QCloseEvent* event)
{
    int cancel = 0;
    MDIForm_Unload(cancel);
    if (cancel != 0 || !CloseAllChildren()) {
        event->ignore();
        return;
    }
    event->accept();
}

void MdiHost::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_loaded)
        MDIForm_Resize();
}
