/*
 * Builds a status bar of sunken label panels, each plain text, the date or the time, numbered from
 * 1 in the order AddPanel appends them. AddPanel converts each width from twips and keeps the
 * label with its style. Adding a date or time panel fills it at once and starts the one-second
 * timer whose tick refreshes every such panel. The free functions build two fixed layouts and fill
 * their value panels by number, building a layout only when the bar has no panels yet.
 */
#include "platform/widgets/status_bar.h"

#include "platform/vb/twips.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    // The timer is only connected here; it first runs when a date or time panel is added.
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &StatusBar::tick);
}

int StatusBar::AddPanel(const QString& text, PanelStyle style, PanelSize size, double widthTwips)
{
    auto* label = new QLabel(text, this);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    // Fixed takes this width exactly, while Contents and Spring take it only as a minimum.
    const int width = vb::TwipsToPixelsX(widthTwips);
    switch (size) {
    case PanelSize::Fixed: label->setFixedWidth(width); break;
    case PanelSize::Contents:
    case PanelSize::Spring: label->setMinimumWidth(width); break;
    }
    // Stretch 1 lets a Spring panel take the room the other panels, at stretch 0, leave.
    addWidget(label, size == PanelSize::Spring ? 1 : 0);
    m_panels.append(Panel{label, style});
    if (style != PanelStyle::Text) {
        // Filling the panel now keeps it from standing empty until the first timeout a second
        // later.
        tick();
        m_clock.start();
    }
    // The count after the append is the new panel's number: the third call returns 3.
    return int(m_panels.size());
}

QString StatusBar::PanelText(int panel) const
{
    // Numbers count from 1, so 0, negatives and anything past the count read as empty.
    if (panel < 1 || panel > m_panels.size())
        return QString();
    return m_panels[panel - 1].label->text();
}

void StatusBar::SetPanelText(int panel, const QString& text)
{
    if (panel < 1 || panel > m_panels.size())
        return;
    m_panels[panel - 1].label->setText(text);
}

void StatusBar::tick()
{
    // The same on every machine, whatever the locale: 2026-12-12 and 09:05:00.
    const QDateTime now = QDateTime::currentDateTime();
    for (const Panel& p : m_panels) {
        QString text;
        if (p.style == PanelStyle::Date)
            text = now.date().toString(QStringLiteral("yyyy-MM-dd"));
        else if (p.style == PanelStyle::Time)
            text = now.time().toString(QStringLiteral("HH:mm:ss"));
        else
            continue;
        // The Time text changes every tick, but the Date text changes only when the day turns, so
        // most ticks skip setText for it.
        if (p.label->text() != text)
            p.label->setText(text);
    }
}

void MakeSessionPanels(StatusBar& bar)
{
    using Style = StatusBar::PanelStyle;
    using Size = StatusBar::PanelSize;
    bar.AddPanel(QStringLiteral("操作员"), Style::Text, Size::Contents, 600);
    bar.AddPanel(QString(), Style::Text, Size::Contents, 1440);
    bar.AddPanel(QStringLiteral("部门"), Style::Text, Size::Contents, 600);
    bar.AddPanel(QString(), Style::Text, Size::Contents, 1440);
    bar.AddPanel(QStringLiteral("岗位"), Style::Text, Size::Contents, 600);
    bar.AddPanel(QString(), Style::Text, Size::Spring, 1440);
    bar.AddPanel(QString(), Style::Date, Size::Contents, 1200);
    bar.AddPanel(QString(), Style::Time, Size::Contents, 800);
}

void ShowSessionInStatusBar(StatusBar& bar, const QString& user, const QString& dept, const QString& position)
{
    if (bar.PanelCount() == 0)
        MakeSessionPanels(bar);
    // Panels 2, 4 and 6 are the empty value panels of MakeSessionPanels; a bar laid out otherwise
    // gets these texts in whatever panels carry those numbers.
    bar.SetPanelText(2, user);
    bar.SetPanelText(4, dept);
    bar.SetPanelText(6, position);
}

void MakeDeptPositionPanels(StatusBar& bar)
{
    using Style = StatusBar::PanelStyle;
    using Size = StatusBar::PanelSize;
    bar.AddPanel(QStringLiteral("部门"), Style::Text, Size::Contents, 600);
    bar.AddPanel(QString(), Style::Text, Size::Contents, 1440);
    bar.AddPanel(QStringLiteral("岗位"), Style::Text, Size::Contents, 600);
    bar.AddPanel(QString(), Style::Text, Size::Contents, 1440);
    bar.AddPanel(QString(), Style::Text, Size::Spring, 600);
    bar.AddPanel(QString(), Style::Date, Size::Contents, 1200);
    bar.AddPanel(QString(), Style::Time, Size::Contents, 800);
}

void ShowDeptPositionInStatusBar(StatusBar& bar, const QString& dept, const QString& position)
{
    if (bar.PanelCount() == 0)
        MakeDeptPositionPanels(bar);
    bar.SetPanelText(2, QLatin1Char(' ') + dept);
    bar.SetPanelText(4, QLatin1Char(' ') + position);
}
