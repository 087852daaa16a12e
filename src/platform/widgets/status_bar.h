#pragma once
// VB's StatusBar: a row of panels numbered from 1, each a text, the current date or the
// current time. Date and time panels follow the clock (YYYY-MM-DD and HH:MM:SS whatever the
// locale), refreshed once a second while the bar exists.
//
// Widths are given in twips as the dialogs' designs give them:
//   - Fixed: exactly that wide;
//   - Contents: at least that wide, wider when the text needs it;
//   - Spring: takes the room the other panels leave (at least that wide).

#include <QStatusBar>
#include <QTimer>

class QLabel;

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    enum class PanelStyle { Text, Date, Time };
    enum class PanelSize { Fixed, Contents, Spring };

    explicit StatusBar(QWidget* parent = nullptr);

    // Appends a panel and returns its number (1 for the first).
    int AddPanel(const QString& text = QString(), PanelStyle style = PanelStyle::Text,
                 PanelSize size = PanelSize::Contents, double widthTwips = 1440);
    int PanelCount() const { return int(m_panels.size()); }
    // Panel numbers count from 1. A number without a panel reads as an empty text and setting
    // it changes nothing.
    QString PanelText(int panel) const;
    void SetPanelText(int panel, const QString& text);

private:
    struct Panel {
        QLabel* label = nullptr;
        PanelStyle style = PanelStyle::Text;
    };
    void tick();

    QList<Panel> m_panels;
    QTimer m_clock;
};

// The session layout most dialogs use, eight panels: "操作员", the operator, "部门", the
// department, "岗位", the position, the date, the time.
void MakeSessionPanels(StatusBar& bar);

// Shows the session in a dialog's status bar: panel 2 the operator's name, panel 4 the
// department, panel 6 the position. A bar without panels first gets the session layout; a bar
// laid out by its dialog (a mode panel before the date, say) keeps its own panels.
void ShowSessionInStatusBar(StatusBar& bar, const QString& user, const QString& dept, const QString& position);

// The department-and-position layout, seven panels: "部门", the department, "岗位", the
// position, an empty panel, the date, the time.
void MakeDeptPositionPanels(StatusBar& bar);

// Its filling: panel 2 one blank and the department, panel 4 one blank and the position.
// A bar without panels first gets the department-and-position layout.
void ShowDeptPositionInStatusBar(StatusBar& bar, const QString& dept, const QString& position);
