#include "shell/login_dialog.h"

#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "platform/vb/strings.h"
#include "platform/vb/twips.h"
#include "platform/widgets/events.h"
#include "platform/widgets/lists.h"
#include "shell/main_window.h"
#include "shell/program_end.h"
#include "shell/program_info.h"
#include "shell/session.h"
#include "shell/settings_store.h"
#include "shell/shared_connection.h"
#include "shell/shell_data.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>

namespace {

// The dialog's fixed design, in twips.
constexpr double kWidth = 6300;
constexpr double kHeight = 3900;
constexpr double kBandHeight = 1350;

// The password box shows "*" for every character typed, whatever the platform's own mask is.
class StarMaskStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The login's error trap: the number, one blank and the text, under the executable's name.
void reportError(const db::Error& error)
{
    ui::MsgBox(QStringLiteral("%1 %2").arg(error.number).arg(error.description), ui::vbOKOnly | ui::vbInformation,
               ExecutableName());
}

} // namespace

frmLogin::frmLogin() : Form(QStringLiteral("frmLogin"))
{
    SetCaption(QStringLiteral("澜栖系统"));
    SetClientSizeTwips(kWidth, kHeight);

    TxtUser = PlaceLabelled(PlaceLabel(this, QStringLiteral("用户名"), 900, 1650, 1000, 330), new TextBox(this),
                            QStringLiteral("TxtUser"), 1950, 1590, 3000, 390);
    txtPassword = PlaceLabelled(PlaceLabel(this, QStringLiteral("密码"), 900, 2190, 1000, 330), new TextBox(this),
                                QStringLiteral("txtPassword"), 1950, 2130, 3000, 390);
    txtPassword->setEchoMode(QLineEdit::Password);
    auto* mask = new StarMaskStyle;
    mask->setParent(txtPassword);
    txtPassword->setStyle(mask);

    // Picture buttons: named by what they do for screen readers and test drivers.
    cmdOK = PlaceButton(this, QStringLiteral("cmdOK"), QStringLiteral("确定"), 1950, 2850, 1350, 480);
    cmdOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cmdOK->setAccessibleName(QStringLiteral("确定"));
    cmdOK->setAutoDefault(true);
    cmdCancel = PlaceButton(this, QStringLiteral("cmdCancel"), QStringLiteral("取消"), 3600, 2850, 1350, 480);
    cmdCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cmdCancel->setAccessibleName(QStringLiteral("取消"));
    cmdCancel->setAutoDefault(true);

    Label1 = PlaceLabel(this, QString(), 4350, 1020, 1800, 300, QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setStyleSheet(QStringLiteral("color: white;"));

    Label2 = PlaceLabel(this, QStringLiteral("请您选择要登录的岗位"), 900, 2640, 960, 900, QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignTop);
    List1 = PlaceLabelled(Label2, new ListBox(this), QStringLiteral("List1"), 1950, 2610, 4050, 1170);
    showPosts(false);

    setTabOrder(TxtUser, txtPassword);
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(List1, &ListBox::DblClick, this, [this] { List1_DblClick(); });
    // Enter moves on to the next control instead of reaching the box.
    SetKeyPress(TxtUser, [this](int& KeyAscii) {
        if (KeyAscii == 13) {
            KeyAscii = 0;
            txtPassword->setFocus(Qt::TabFocusReason);
        }
    });
    SetKeyPress(txtPassword, [this](int& KeyAscii) {
        if (KeyAscii == 13) {
            KeyAscii = 0;
            cmdOK->setFocus(Qt::TabFocusReason);
        }
    });
    SetKeyPress(List1, [this](int& KeyAscii) {
        if (KeyAscii == 13) {
            KeyAscii = 0;
            List1_DblClick();
        }
    });
    TxtUser->installEventFilter(this);
    txtPassword->installEventFilter(this);
}

void frmLogin::Form_Load()
{
    // The login takes its own start-up position, the middle of the screen, also when log-off
    // shows it over the main window.
    CenterOnScreen(*this);
    const ProgramVersion version = CurrentProgramVersion();
    Label1->setText(QStringLiteral("V%1.%2版").arg(version.major).arg(version.minor));
    TxtUser->setFocus(Qt::OtherFocusReason);
}

bool frmLogin::switchMode() const { return Tag() == kSwitchTag; }

void frmLogin::enter()
{
    if (!switchMode())
        ShowMainWindow();
    Unload();
}

void frmLogin::showPosts(bool shown)
{
    List1->setVisible(shown);
    Label2->setVisible(shown);
    if (shown) {
        List1->raise();
        // The choice is the next thing to do: arrow keys and Enter make it. The first post is
        // chosen already, so Enter on the line that shows highlighted takes that post.
        if (List1->ListIndex() < 0 && List1->ListCount() > 0)
            List1->SetListIndex(0);
        List1->setFocus(Qt::OtherFocusReason);
    }
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == TxtUser || watched == txtPassword)) {
        auto* box = static_cast<TextBox*>(watched);
        if (box == TxtUser)
            showPosts(false);
        box->selectAll();
        // A click that brought the focus would put the cursor where it landed and drop the
        // selection; select again once the click is through.
        QMetaObject::invokeMethod(
            box,
            [box] {
                if (box->hasFocus())
                    box->selectAll();
            },
            Qt::QueuedConnection);
    }
    return Form::eventFilter(watched, event);
}

void frmLogin::keyPressEvent(QKeyEvent* event)
{
    // The cancel button is the dialog's cancel button: Esc presses it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdCancel->click();
        return;
    }
    Form::keyPressEvent(event);
}

void frmLogin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xf3, 0xf6, 0xfa));
    const int band = vb::TwipsToPixelsY(kBandHeight);
    QLinearGradient gradient(0, 0, 0, band);
    gradient.setColorAt(0, QColor(0x2b, 0x5f, 0x9e));
    gradient.setColorAt(1, QColor(0x16, 0x38, 0x63));
    p.fillRect(QRect(0, 0, width(), band), gradient);
    QFont title = font();
    title.setPointSizeF(title.pointSizeF() * 2);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(vb::TwipsToPixelsX(600), 0, width(), band), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("澜栖系统"));
}

bool frmLogin::ConnectDatabase(const QString& connectionString)
{
    bool opened = false;
    if (connectionString.isEmpty()) {
        const DbSettings settings = ReadDbSettings();
        gConnString = BuildConnectionString(settings);
        if (const QString problem = DbSettingsProblem(settings); !problem.isEmpty())
            ui::MsgBox(QStringLiteral("错误信息：") + problem, ui::vbOKOnly | ui::vbInformation,
                       QStringLiteral("信息文本"));
        else
            opened = OpenConnection();
    } else {
        gConnString = connectionString;
        opened = OpenConnection();
    }
    if (!opened) {
        ui::MsgBox(QStringLiteral("数据库连接失败!"), ui::vbOKOnly | ui::vbInformation, QStringLiteral("连接提示"));
        return false;
    }
    return true;
}

bool frmLogin::HandOver(const QString& commandLine)
{
    const auto handOver = ParseHandOver(commandLine);
    if (!handOver)
        return false;
    LoginSession.setFields(handOver->sessionFields);
    if (!ConnectDatabase(handOver->connectionString))
        return false;
    ShowMainWindow();
    Unload();
    return true;
}

void frmLogin::cmdOk_Click()
{
    const QString user = TxtUser->Text();
    const QString password = txtPassword->Text();
    if (user.isEmpty()) {
        ui::MsgBox(QStringLiteral("用户名不能为空!"), ui::vbOKOnly | ui::vbInformation);
        return;
    }
    if (password.isEmpty()) {
        ui::MsgBox(QStringLiteral("密码不能为空!"), ui::vbOKOnly | ui::vbInformation);
        return;
    }
    LoginSession.clear();

    if (!ConnectDatabase(QString())) {
        EndProgram();
        return;
    }

    if (user == ServiceUser() && password == ServicePassword()) {
        LoginSession.gUserCode = kSuperUserCode;
        enter();
        return;
    }

    const db::Result<bool> known = EmployeeCredentialsMatch(user, password);
    if (!known) {
        reportError(known.error());
        return;
    }
    if (!*known) {
        ui::MsgBox(QStringLiteral("用户名或密码不正确,请重新输入!"), ui::vbOKOnly | ui::vbInformation);
        return;
    }

    const db::Result<QList<EmployeePost>> posts = ReadCurrentPosts(user);
    if (!posts) {
        reportError(posts.error());
        return;
    }
    if (posts->isEmpty()) {
        ui::MsgBox(QStringLiteral("对不起，您没有岗位，请选择系统管理员"), ui::vbOKOnly);
        return;
    }

    List1->Clear();
    m_posts.clear();
    for (const EmployeePost& post : *posts) {
        List1->AddItem(post.deptName + QStringLiteral(" ") + post.positionName + QStringLiteral("(")
                       + (post.mainPost ? QStringLiteral("主要") : QStringLiteral("兼职")) + QStringLiteral(")"));
        m_posts.append({user, post.userName, post.deptCode, post.deptName, post.positionCode, post.positionName,
                        post.deptCategoryCode, post.deptCategoryName, post.positionCategoryCode,
                        post.positionCategoryName});
    }
    if (List1->ListCount() == 1) {
        List1->SetListIndex(0);
        List1_DblClick();
        return;
    }
    showPosts(true);
}

void frmLogin::List1_DblClick()
{
    const int line = List1->ListIndex();
    if (line < 0 || line >= m_posts.size())
        return;
    QStringList values;
    for (const QString& value : m_posts.at(line))
        values.append(vb::Trim(value));
    LoginSession.setFields(values);
    enter();
}

void frmLogin::cmdCancel_Click() { EndProgram(); }

void StartProgram(const QString& commandLine)
{
    frmLogin* login = LoadForm<frmLogin>();
    if (!commandLine.isEmpty() && login->HandOver(commandLine))
        return;
    login->Show();
}
