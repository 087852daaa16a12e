#pragma once
// The only way dialogs talk to the user outside their own window: message and input boxes,
// file and font choice, opening a file or address with its associated program, starting a
// program, and running a form modally. A backend carries them out; the real one uses Qt's
// dialogs, tests install a scripted one (tests/support/scripted_ui.h) that records every box
// and answers it without ever blocking in a nested event loop.
//
// MsgBox keeps the VB call shape: one style word made of a button code, an icon code and a
// default-button code added together, and the VB result codes.

#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace ui {

enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

inline int ButtonsOf(int style) { return style & 0x0F; }
inline int IconOf(int style) { return style & 0xF0; }

// The application's title, shown by every box that is given no title of its own.
QString AppTitle();

// What a file-choice box is asked for. The filter keeps the VB form
// "description|pattern|description|pattern" (patterns separated by ";").
struct FileChoice {
    QString title;
    QString filter;
    QString initialDir;
    QString fileName;
    bool save = false;
    // A save box normally asks before naming an existing file; a caller that edits the file in
    // place rather than replacing it turns the question off.
    bool confirmOverwrite = true;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual int msgBox(const QString& prompt, int style, const QString& title) = 0;
    // Null when the user cancelled.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    // Empty when the user cancelled.
    virtual QString chooseFile(const FileChoice& choice) = 0;
    virtual std::optional<QFont> chooseFont(const QFont& initial) = 0;
    virtual bool openWithAssociatedProgram(const QString& pathOrUrl) = 0;
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    // Shows the form modally; returns once it is closed (or hidden).
    virtual void runModal(QWidget* form) = 0;
    // A short tone; a backend that cannot sound one stays silent.
    virtual void beep(int /*hertz*/, int /*ms*/) {}
};

// Installs a backend (nullptr restores the real one). The caller keeps ownership.
void SetBackend(Backend* backend);
Backend& CurrentBackend();

// A box given no title shows the application's title; one given a title, even an empty one,
// shows that title.
int MsgBox(const QString& prompt, int style = vbOKOnly, const std::optional<QString>& title = std::nullopt);
// VB's InputBox: the typed text, or an empty text when the user cancels.
QString InputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString());
QString ChooseFile(const FileChoice& choice);
std::optional<QFont> ChooseFont(const QFont& initial);
bool OpenWithAssociatedProgram(const QString& pathOrUrl);
bool StartProgram(const QString& program, const QStringList& arguments = {});
void RunModal(QWidget* form);
// A tone of that pitch and length where the platform can sound one (the real backend can only
// ring the system bell, whose pitch and length the desktop decides).
void Beep(int hertz, int ms);

// Makes Qt's own widgets speak Chinese whatever the locale of the machine: Chinese becomes the
// default locale (the month and day names of the date picker's calendar) and Qt's Chinese texts
// are loaded (the buttons of its dialogs, the file-choice box, the context menu of text boxes).
// Numbers and dates keep the forms the program gives them; typed dates are still read in the
// machine's locale (vb::SetDateEntryLocale). False when the texts are not installed.
bool LoadChineseToolkitTexts();

// Shows the hourglass while a statement waits for another program that holds the database.
// The program calls it once at start.
void ShowHourglassWhileDatabaseWaits();

// The hourglass for as long as the guard lives.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace ui
