#pragma once
// frmAbout: the program's title and version, and a button that starts the Windows
// system-information program where there is one.

#include "platform/forms/form.h"

class QLabel;
class QPushButton;

class frmAbout : public Form {
public:
    frmAbout();

    QLabel* Picture1 = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

    void cmdOk_Click();
    void cmdSysInfo_Click();
    // Starts the system-information program, or says "此时系统信息不可用".
    void StartSysInfo();

protected:
    void Form_Load() override;
};

// Reads a text value of the registry key under `keyRoot` ("HKEY_LOCAL_MACHINE"). True with the
// value in `result` when it is there; false with `result` emptied when the key or the value is
// missing, or on a system without a registry. A 32-bit number reads as "&h" and its bytes in
// hexadecimal, the highest first.
bool GetKeyValue(const QString& keyRoot, const QString& keyName, const QString& valueName, QString& result);
