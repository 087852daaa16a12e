#include "platform/ui/seams.h"

#include "platform/db/connection.h"
#include "platform/db/database_file.h"
#include "platform/ui/font_choice_dialog.h"
#include "platform/ui/title_width.h"
#include "platform/vb/dates.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTranslator>
#include <QUrl>

namespace ui {

namespace {

// Turns the VB filter "Excel Files|*.xlsx|All|*.*" into Qt's "Excel Files (*.xlsx);;All (*.*)".
QString QtFilter(const QString& vbFilter)
{
    const QStringList parts = vbFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}

// Icons and type names of a file-choice box from the names alone. Qt's own provider reads the
// first bytes of files to tell their type, and the database file may be among them: on Linux
// a process that opens and closes that file drops its connection's locks on it, and another
// program closing the database would then delete its "-wal" and "-shm" under this one.
class NameOnlyIcons final : public QFileIconProvider {
public:
    NameOnlyIcons() { setOptions(DontUseCustomDirectoryIcons); }

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }

    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType mime = m_types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase m_types;
};

class QtBackend final : public Backend {
public:
    int msgBox(const QString& prompt, int style, const QString& title) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(title);
        // Prompts carry stored names; shown as rich text, markup in one would have Qt open the
        // pictures it names, the database file too.
        box.setTextFormat(Qt::PlainText);
        box.setText(prompt);
        WidenForTitle(box);
        switch (IconOf(style)) {
        case vbCritical: box.setIcon(QMessageBox::Critical); break;
        case vbQuestion: box.setIcon(QMessageBox::Question); break;
        case vbExclamation: box.setIcon(QMessageBox::Warning); break;
        case vbInformation: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        struct Choice {
            const char* text;
            int result;
            QMessageBox::ButtonRole role;
        };
        QList<Choice> choices;
        switch (ButtonsOf(style)) {
        case vbOKCancel:
            choices = {{"确定", vbOK, QMessageBox::AcceptRole}, {"取消", vbCancel, QMessageBox::RejectRole}};
            break;
        case vbAbortRetryIgnore:
            choices = {{"中止(&A)", vbAbort, QMessageBox::RejectRole},
                       {"重试(&R)", vbRetry, QMessageBox::AcceptRole},
                       {"忽略(&I)", vbIgnore, QMessageBox::AcceptRole}};
            break;
        case vbYesNoCancel:
            choices = {{"是(&Y)", vbYes, QMessageBox::YesRole},
                       {"否(&N)", vbNo, QMessageBox::NoRole},
                       {"取消", vbCancel, QMessageBox::RejectRole}};
            break;
        case vbYesNo: choices = {{"是(&Y)", vbYes, QMessageBox::YesRole}, {"否(&N)", vbNo, QMessageBox::NoRole}}; break;
        case vbRetryCancel:
            choices = {{"重试(&R)", vbRetry, QMessageBox::AcceptRole}, {"取消", vbCancel, QMessageBox::RejectRole}};
            break;
        default: choices = {{"确定", vbOK, QMessageBox::AcceptRole}}; break;
        }
        QList<QPushButton*> buttons;
        for (const Choice& c : choices)
            buttons << box.addButton(QString::fromUtf8(c.text), c.role);
        int defaultIndex = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
        if (defaultIndex < buttons.size())
            box.setDefaultButton(buttons[defaultIndex]);
        // Esc answers like the box's cancel button, or its only button.
        int escapeIndex = buttons.size() - 1;
        box.setEscapeButton(buttons[escapeIndex]);
        box.exec();
        for (int i = 0; i < buttons.size(); ++i)
            if (box.clickedButton() == buttons[i])
                return choices[i].result;
        return choices[escapeIndex].result;
    }

    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText) override
    {
        bool ok = false;
        QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal,
                                             defaultText, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    }

    QString chooseFile(const FileChoice& choice) override
    {
        QString start = choice.initialDir;
        if (!choice.fileName.isEmpty())
            start = start.isEmpty() ? choice.fileName : start + QLatin1Char('/') + choice.fileName;
        // Qt's own box: it speaks the program's language, where a desktop's native one speaks the
        // machine's; and a desktop's box may run in this process and read files for their icons
        // and previews, which drops the database's locks on Linux. Qt's box reads none
        // (NameOnlyIcons).
        QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
        if (!choice.confirmOverwrite)
            options |= QFileDialog::DontConfirmOverwrite;
        NameOnlyIcons icons; // outlives the box, which asks it from a thread of its own
        QFileDialog box(QApplication::activeWindow(), choice.title, start, QtFilter(choice.filter));
        box.setOptions(options);
        box.setIconProvider(&icons);
        box.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        box.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (box.exec() != QDialog::Accepted)
            return {};
        return box.selectedFiles().value(0);
    }

    std::optional<QFont> chooseFont(const QFont& initial) override
    {
        FontChoiceDialog dialog(initial, QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.ChosenFont();
    }

    bool openWithAssociatedProgram(const QString& pathOrUrl) override
    {
        QUrl url(pathOrUrl);
        if (url.scheme().size() <= 1) // no scheme, or a Windows drive letter
            url = QUrl::fromLocalFile(pathOrUrl);
        return QDesktopServices::openUrl(url);
    }

    bool startProgram(const QString& program, const QStringList& arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }

    void runModal(QWidget* form) override
    {
        if (auto* dialog = qobject_cast<QDialog*>(form)) {
            dialog->exec();
            return;
        }
        QPointer<QWidget> guard(form);
        QEventLoop loop;
        struct HideWatcher : QObject {
            QEventLoop* loop;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Hide || e->type() == QEvent::Close)
                    loop->quit();
                return false;
            }
        } watcher;
        watcher.loop = &loop;
        form->installEventFilter(&watcher);
        QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
        form->setWindowModality(Qt::ApplicationModal);
        form->show();
        if (form->isVisible())
            loop.exec();
        if (guard)
            guard->removeEventFilter(&watcher);
    }

    void beep(int, int) override { QApplication::beep(); }
};

QtBackend& RealBackend()
{
    static QtBackend backend;
    return backend;
}

Backend* g_backend = nullptr;

QString OrAppTitle(const QString& title) { return title.isEmpty() ? AppTitle() : title; }

} // namespace

QString AppTitle() { return QStringLiteral("枢衡"); }

void SetBackend(Backend* backend) { g_backend = backend; }

Backend& CurrentBackend() { return g_backend ? *g_backend : RealBackend(); }

int MsgBox(const QString& prompt, int style, const std::optional<QString>& title)
{
    return CurrentBackend().msgBox(prompt, style, title.value_or(AppTitle()));
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    return CurrentBackend().inputBox(prompt, OrAppTitle(title), defaultText).value_or(QString());
}

QString ChooseFile(const FileChoice& choice)
{
    // Qt's box reads its settings file QtProject.conf as it opens and writes it back as it
    // closes; when that file is the open database (a link to it, say), no box is shown.
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        const QString refusal = db::DatabaseFileRefusal(folder + QStringLiteral("/QtProject.conf"));
        if (!refusal.isEmpty()) {
            MsgBox(QStringLiteral("无法打开选择文件的对话框：") + refusal, vbOKOnly | vbExclamation);
            return {};
        }
    }
    return CurrentBackend().chooseFile(choice);
}

std::optional<QFont> ChooseFont(const QFont& initial) { return CurrentBackend().chooseFont(initial); }

bool OpenWithAssociatedProgram(const QString& pathOrUrl)
{
    return CurrentBackend().openWithAssociatedProgram(pathOrUrl);
}

bool StartProgram(const QString& program, const QStringList& arguments)
{
    return CurrentBackend().startProgram(program, arguments);
}

void RunModal(QWidget* form) { CurrentBackend().runModal(form); }

void Beep(int hertz, int ms) { CurrentBackend().beep(hertz, ms); }

void WidenForTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // The title bar's font is the window manager's, often larger or bold: room for a fifth more
    // than the program's font needs, and for the bar's icon and its three buttons.
    constexpr int kTitleBarRoom = 160;
    const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) * 5 / 4 + kTitleBarRoom;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

bool LoadChineseToolkitTexts()
{
    // Qt's widgets take their month and day names, and the texts of their own dialogs, from the
    // default locale; the dates users type are still read in the machine's.
    vb::SetDateEntryLocale(QLocale());
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Where Debian's qt6-translations-l10n puts them, or beside the program where a Windows
    // installation keeps its Qt files.
    const QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    for (const QString& folder : folders) {
        if (translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    delete translator;
    return false;
}

void ShowHourglassWhileDatabaseWaits()
{
    db::SetBusyWaitHook([](bool waiting) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        if (waiting)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

WaitCursor::WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }

} // namespace ui
