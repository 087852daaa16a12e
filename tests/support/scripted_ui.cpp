#include "scripted_ui.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace {
void Fail(const QString& why) { QTest::qFail(qPrintable(why), __FILE__, __LINE__); }

bool HourglassShows()
{
    // A test program without a GUI (QTEST_GUILESS_MAIN) has no pointer: asking for it there reads
    // what only a QGuiApplication sets up.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}
} // namespace

ScriptedUi::ScriptedUi() { ui::SetBackend(this); }

ScriptedUi::~ScriptedUi()
{
    ui::SetBackend(nullptr);
    if (!m_script.isEmpty()) {
        QStringList left;
        for (const Step& s : m_script)
            left << QStringLiteral("%1 \"%2\"").arg(s.kind, s.text);
        Fail(QStringLiteral("scripted boxes never shown: ") + left.join(QStringLiteral(", ")));
    }
}

ScriptedUi& ScriptedUi::expect(const QString& text, int answer, std::optional<QString> title, std::optional<int> style)
{
    Step s;
    s.kind = QStringLiteral("msgbox");
    s.text = text;
    s.answer = answer;
    s.title = std::move(title);
    s.style = style;
    m_script << s;
    return *this;
}

ScriptedUi& ScriptedUi::answerInput(std::optional<QString> text)
{
    Step s;
    s.kind = QStringLiteral("inputbox");
    s.input = std::move(text);
    m_script << s;
    return *this;
}

ScriptedUi& ScriptedUi::answerFile(const QString& path)
{
    Step s;
    s.kind = QStringLiteral("file");
    s.input = path;
    m_script << s;
    return *this;
}

ScriptedUi& ScriptedUi::answerFont(std::optional<QFont> font)
{
    Step s;
    s.kind = QStringLiteral("font");
    s.font = std::move(font);
    m_script << s;
    return *this;
}

ScriptedUi& ScriptedUi::onModal(std::function<void(QWidget*)> action)
{
    Step s;
    s.kind = QStringLiteral("modal");
    s.action = std::move(action);
    m_script << s;
    return *this;
}

QStringList ScriptedUi::messages() const
{
    QStringList out;
    for (const Box& b : m_boxes)
        if (b.kind == QLatin1String("msgbox"))
            out << b.text;
    return out;
}

std::optional<ScriptedUi::Step> ScriptedUi::take(const QString& kind, const QString& shown)
{
    if (m_script.isEmpty() || m_script.first().kind != kind) {
        Fail(QStringLiteral("unexpected %1: \"%2\"%3")
                 .arg(kind, shown,
                      m_script.isEmpty() ? QString()
                                         : QStringLiteral(" (the script waits for %1 \"%2\")")
                                               .arg(m_script.first().kind, m_script.first().text)));
        return std::nullopt;
    }
    return m_script.takeFirst();
}

int ScriptedUi::msgBox(const QString& prompt, int style, const QString& title)
{
    m_boxes << Box{QStringLiteral("msgbox"), prompt, title, style, HourglassShows()};
    auto step = take(QStringLiteral("msgbox"), prompt);
    if (!step)
        return ui::ButtonsOf(style) == ui::vbYesNo || ui::ButtonsOf(style) == ui::vbYesNoCancel ? ui::vbNo : ui::vbCancel;
    if (step->text != prompt)
        Fail(QStringLiteral("message box shows \"%1\", the script expected \"%2\"").arg(prompt, step->text));
    if (step->title && *step->title != title)
        Fail(QStringLiteral("message box \"%1\" is titled \"%2\", the script expected \"%3\"").arg(prompt, title, *step->title));
    if (step->style && *step->style != style)
        Fail(QStringLiteral("message box \"%1\" has style %2, the script expected %3").arg(prompt).arg(style).arg(*step->style));
    return step->answer;
}

std::optional<QString> ScriptedUi::inputBox(const QString& prompt, const QString& title, const QString&)
{
    m_boxes << Box{QStringLiteral("inputbox"), prompt, title, 0, HourglassShows()};
    auto step = take(QStringLiteral("inputbox"), prompt);
    if (!step)
        return std::nullopt;
    return step->input;
}

QString ScriptedUi::chooseFile(const ui::FileChoice& choice)
{
    m_boxes << Box{QStringLiteral("file"), choice.filter, choice.title, 0, HourglassShows()};
    auto step = take(QStringLiteral("file"), choice.filter);
    if (!step)
        return QString();
    return step->input.value_or(QString());
}

std::optional<QFont> ScriptedUi::chooseFont(const QFont& initial)
{
    m_boxes << Box{QStringLiteral("font"), initial.family(), QString(), 0, HourglassShows()};
    auto step = take(QStringLiteral("font"), initial.family());
    if (!step)
        return std::nullopt;
    return step->font;
}

bool ScriptedUi::openWithAssociatedProgram(const QString& pathOrUrl)
{
    m_opened << pathOrUrl;
    m_hourglassWhenOpened << HourglassShows();
    return m_openSucceeds;
}

bool ScriptedUi::startProgram(const QString& program, const QStringList& arguments)
{
    m_started << (QStringList{program} + arguments);
    return m_openSucceeds;
}

void ScriptedUi::runModal(QWidget* form)
{
    const QString name = QString::fromUtf8(form->metaObject()->className()) + QLatin1Char(' ') + form->objectName();
    m_boxes << Box{QStringLiteral("modal"), name, form->windowTitle(), 0, HourglassShows()};
    QPointer<QWidget> guard(form);
    auto step = take(QStringLiteral("modal"), name);
    form->show();
    if (step && step->action && guard)
        step->action(form);
    if (guard && guard->isVisible())
        guard->close();
}
