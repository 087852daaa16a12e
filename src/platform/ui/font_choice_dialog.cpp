#include "platform/ui/font_choice_dialog.h"
#include "platform/ui/seams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <cmath>

namespace ui {

namespace {

QString SizeText(double points) { return QString::number(points, 'g', 7); }

// A typed size the box takes: within the sizes the list offers, in half points.
std::optional<double> TypedSize(const QString& text)
{
    const QList<double>& offered = FontChoiceDialog::OfferedSizes();
    bool ok = false;
    const double points = QLocale::c().toDouble(text, &ok);
    if (!ok || points < offered.constFirst() || points > offered.constLast() || std::fmod(points * 2, 1) != 0)
        return std::nullopt;
    return points;
}

QLabel* Caption(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return label;
}

} // namespace

const QList<double>& FontChoiceDialog::OfferedSizes()
{
    // The points the Chinese size names stand for (八号 5 … 初号 42) merged with the usual ones.
    static const QList<double> sizes{5,  5.5, 6.5, 7.5, 8,  9,  10, 10.5, 11, 12, 14, 15,
                                     16, 18,  20,  22,  24, 26, 28, 36,   42, 48, 72};
    return sizes;
}

FontChoiceDialog::FontChoiceDialog(const QFont& initial, QWidget* parent) : QDialog(parent), m_initial(initial)
{
    setWindowTitle(QStringLiteral("字体"));

    m_family = new QComboBox(this);
    m_family->setEditable(true);
    m_family->setInsertPolicy(QComboBox::NoInsert);
    m_family->addItems(QFontDatabase::families());
    m_family->setCurrentText(initial.family());

    m_size = new QComboBox(this);
    m_size->setEditable(true);
    m_size->setInsertPolicy(QComboBox::NoInsert);
    for (double points : OfferedSizes())
        m_size->addItem(SizeText(points));
    // Digits and a point only; whatever size they make is judged at "确定", where a size the
    // box cannot take is refused by name rather than cut short while it is typed.
    m_size->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}(\\.\\d{0,3})?")), m_size));
    m_initialSizeText = initial.pointSizeF() > 0 ? SizeText(initial.pointSizeF()) : QString();
    m_size->setCurrentText(m_initialSizeText);
    m_chosenSizeText = m_initialSizeText;

    m_bold = new QCheckBox(QStringLiteral("粗体"), this);
    m_bold->setChecked(initial.bold());
    m_italic = new QCheckBox(QStringLiteral("斜体"), this);
    m_italic->setChecked(initial.italic());
    m_underline = new QCheckBox(QStringLiteral("下划线"), this);
    m_underline->setChecked(initial.underline());

    m_sample = new QLabel(QStringLiteral("AaBbYyZz 中文示例"), this);
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setMinimumSize(260, 60);
    m_sample->setFrameShape(QFrame::StyledPanel);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Caption(QStringLiteral("字体"), m_family, this), 0, 0);
    grid->addWidget(m_family, 1, 0);
    grid->addWidget(Caption(QStringLiteral("字号"), m_size, this), 0, 1);
    grid->addWidget(m_size, 1, 1);
    auto* effects = new QHBoxLayout;
    effects->addWidget(m_bold);
    effects->addWidget(m_italic);
    effects->addWidget(m_underline);
    effects->addStretch();
    grid->addLayout(effects, 2, 0, 1, 2);
    grid->addWidget(m_sample, 3, 0, 1, 2);
    grid->addWidget(buttons, 4, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);

    connect(m_family, &QComboBox::currentTextChanged, this, [this] { showSample(); });
    connect(m_size, &QComboBox::currentTextChanged, this, [this] { showSample(); });
    connect(m_size, &QComboBox::activated, this, [this](int index) { m_chosenSizeText = m_size->itemText(index); });
    connect(m_size, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_chosenSizeText = m_size->itemText(index);
    });
    for (QCheckBox* box : {m_bold, m_italic, m_underline})
        connect(box, &QCheckBox::toggled, this, [this] { showSample(); });
    showSample();
}

FontChoiceDialog::~FontChoiceDialog()
{
    // QDialog's destructor hides a dialog that is still shown, after this class's members are
    // gone; the size box loses the focus then and takes the line its text names, which would
    // run the constructor's handlers on those members. Every widget of the dialog is cut off
    // from it first.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

QFont FontChoiceDialog::ChosenFont() const
{
    QFont font = m_initial;
    const QString family = m_family->currentText().trimmed();
    if (!family.isEmpty() && family != m_initial.family())
        font.setFamily(family);
    const QString size = m_size->currentText().trimmed();
    if (size != m_initialSizeText)
        if (const std::optional<double> points = TypedSize(size))
            font.setPointSizeF(*points);
    font.setBold(m_bold->isChecked());
    font.setItalic(m_italic->isChecked());
    font.setUnderline(m_underline->isChecked());
    return font;
}

void FontChoiceDialog::accept()
{
    const QString size = m_size->currentText().trimmed();
    if (!size.isEmpty() && size != m_initialSizeText && !TypedSize(size)) {
        const QList<double>& offered = OfferedSizes();
        MsgBox(m_size->accessibleName()
                   + QStringLiteral("必须是 %1 到 %2 之间的磅值，且为 0.5 的整数倍！")
                         .arg(SizeText(offered.constFirst()), SizeText(offered.constLast())),
               vbOKOnly + vbExclamation);
        m_size->setCurrentText(m_chosenSizeText);
        m_size->setFocus();
        m_size->lineEdit()->selectAll();
        return;
    }
    QDialog::accept();
}

void FontChoiceDialog::showSample() { m_sample->setFont(ChosenFont()); }

} // namespace ui
