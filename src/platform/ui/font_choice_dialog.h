#pragma once
// The font dialog behind ui::ChooseFont: a family, a size in points (half points included, as
// the document templates use them) and bold, italic and underline. What the user leaves alone is
// returned exactly as it was given: a family this machine lacks keeps its name, and 10.5 stays
// 10.5 (Qt's own font dialog resolves the family and rounds the size on any accept).

#include <QDialog>
#include <QFont>

class QCheckBox;
class QComboBox;
class QLabel;

namespace ui {

class FontChoiceDialog : public QDialog {
public:
    explicit FontChoiceDialog(const QFont& initial, QWidget* parent = nullptr);
    ~FontChoiceDialog() override;

    // The sizes the size list offers, in points.
    static const QList<double>& OfferedSizes();

    // The font as the dialog stands: the given values where the user changed nothing (or typed
    // a size the box does not take).
    QFont ChosenFont() const;

    // Refuses a typed size outside 5 to 72 points or not in half points, with a message, and
    // stays open with the size chosen before; a size left as given is always taken.
    void accept() override;

    QComboBox* family() const { return m_family; }
    QComboBox* size() const { return m_size; }
    QCheckBox* bold() const { return m_bold; }
    QCheckBox* italic() const { return m_italic; }
    QCheckBox* underline() const { return m_underline; }

private:
    void showSample();

    QFont m_initial;
    QString m_initialSizeText;
    QString m_chosenSizeText; // the given size, or the last one picked from the list
    QComboBox* m_family = nullptr;
    QComboBox* m_size = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_underline = nullptr;
    QLabel* m_sample = nullptr;
};

} // namespace ui
