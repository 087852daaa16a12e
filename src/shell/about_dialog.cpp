#include "shell/about_dialog.h"

#include "platform/forms/form_procedures.h"
#include "platform/forms/place.h"
#include "platform/ui/seams.h"
#include "shell/banner.h"
#include "shell/program_info.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

namespace {

void systemInformationUnavailable()
{
    ui::MsgBox(QStringLiteral("此时系统信息不可用"), ui::vbOKOnly, QStringLiteral("枢衡"));
}

} // namespace

bool GetKeyValue(const QString& keyRoot, const QString& keyName, const QString& valueName, QString& result)
{
    result.clear();
#ifdef Q_OS_WIN
    QSettings key(keyRoot + QLatin1Char('\\') + keyName, QSettings::NativeFormat);
    const QVariant value = key.value(valueName);
    if (!value.isValid())
        return false;
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::UInt) {
        const quint32 number = value.toUInt();
        result = QStringLiteral("&h");
        for (int shift = 24; shift >= 0; shift -= 8)
            result += QStringLiteral("%1").arg((number >> shift) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
        return true;
    }
    result = value.toString();
    return true;
#else
    Q_UNUSED(keyRoot);
    Q_UNUSED(keyName);
    Q_UNUSED(valueName);
    return false;
#endif
}

frmAbout::frmAbout() : Form(QStringLiteral("frmAbout"), MdiChild)
{
    SetCaption(QStringLiteral("关于澜栖系统2011版"));
    SetClientSizeTwips(6450, 3600);

    Picture1 = PlaceLabel(this, QString(), 0, 0, 6450, 810, QStringLiteral("Picture1"));
    Picture1->setPixmap(QPixmap::fromImage(BannerImage()));
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lblTitle = PlaceLabel(this, QString(), 600, 1080, 5400, 450, QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblVersion = PlaceLabel(this, QString(), 600, 1680, 900, 330, QStringLiteral("lblVersion"));
    lblVersion->setText(QStringLiteral("版本"));
    Label7 = PlaceLabel(this, QString(), 1500, 1680, 2400, 330, QStringLiteral("Label7"));
    lblVersion->setBuddy(Label7);

    cmdOK = PlaceButton(this, QStringLiteral("cmdOK"), QStringLiteral("确定"), 4650, 2460, 1500, 420);
    cmdOK->setDefault(true);
    cmdSysInfo = PlaceButton(this, QStringLiteral("cmdSysInfo"), QStringLiteral("系统信息"), 4650, 2970, 1500, 420);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { cmdSysInfo_Click(); });
}

void frmAbout::Form_Load()
{
    CenterForm(*this);
    const ProgramVersion version = CurrentProgramVersion();
    Label7->setText(QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.revision));
    lblTitle->setText(QStringLiteral("澜栖系统2011版的一部分"));
}

void frmAbout::cmdOk_Click() { Unload(); }

void frmAbout::cmdSysInfo_Click() { StartSysInfo(); }

void frmAbout::StartSysInfo()
{
    const QString machine = QStringLiteral("HKEY_LOCAL_MACHINE");
    QString program;
    if (GetKeyValue(machine, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"), program)) {
        if (!ui::StartProgram(program))
            systemInformationUnavailable();
        return;
    }
    QString folder;
    if (GetKeyValue(machine, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"), QStringLiteral("MSINFO"),
                    folder)) {
        program = folder + QStringLiteral("\\MSINFO32.EXE");
        if (QFileInfo::exists(program) && ui::StartProgram(program))
            return;
    }
    systemInformationUnavailable();
}
