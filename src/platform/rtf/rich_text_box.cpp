/*
 * Implements RichTextBox. Content goes in and out through the rtf module, and each of SetTextRTF,
 * SetText and LoadFile ends with the caret at the start and a SelChange. The Sel… getters turn the
 * selection into a list of character formats (selectedFormats) and reduce it with common, which
 * stops at the first disagreement. Protection is checked at each way the user edits: key presses,
 * input methods, paste, the context menu and mouse drags. All of these rest on rangeHasProtected
 * and EditAllowed, and unprotectTyping clears protection from the caret's format before text goes
 * in. m_holdDrag is set on a press, read on each move and cleared on release.
 */
#include "platform/rtf/rich_text_box.h"

#include "platform/db/database_file.h"
#include "platform/rtf/text_document.h"
#include "platform/vb/rich_text_copy.h"
#include "platform/vb/whole_file.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Leading blanks are trimmed first, so "\r\n{\rtf1…" passes.
bool LooksLikeRtf(const QByteArray& bytes) { return bytes.trimmed().startsWith("{\\rtf"); }

// A document template is text of some KB; the pictures it carries are written out in hex, twice
// their size, so a template with a few scanned pictures runs to some tens of MB.
constexpr qint64 kRtfFileLimit = 64 * 1024 * 1024;

} // namespace

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false); // pasted text arrives plain, in the format at the caret
    setAcceptDrops(false);
    // Both signals feed SelChange, so one action that moves the caret and changes the selection
    // raises it twice.
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::SelChange);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::SelChange);
}

QString RichTextBox::TextRTF() const { return rtf::Write(rtf::FromTextDocument(*document())); }

void RichTextBox::SetTextRTF(const QString& markup)
{
    // Anything that is not RTF markup, such as "Hello", goes in as plain text through SetText.
    if (!rtf::IsRtf(markup))
        return SetText(markup);
    rtf::ToTextDocument(rtf::Read(markup), *document());
    moveCursor(QTextCursor::Start);
    emit SelChange();
}

void RichTextBox::SetText(const QString& text)
{
    rtf::CharFormat format;
    format.font = font().family();
    // Rounds to the nearest half point: 10.3 pt gives int(20.6 + 0.5) = 21. A font sized in pixels
    // reports a point size of -1 and falls back to 24 (12 pt).
    format.halfPoints = font().pointSizeF() > 0 ? int(font().pointSizeF() * 2 + 0.5) : 24;
    rtf::ToTextDocument(rtf::FromPlainText(text, format), *document());
    moveCursor(QTextCursor::Start);
    emit SelChange();
}

QString RichTextBox::Text() const { return toPlainText(); }

bool RichTextBox::LoadFile(const QString& path)
{
    if (!db::DatabaseFileRefusal(path).isEmpty())
        return false;
    const vb::WholeFile read = vb::ReadWholeFile(path, kRtfFileLimit);
    // The document is only touched after both checks pass, so a refused or non-RTF file leaves the
    // content as it was.
    if (!read || !LooksLikeRtf(read.bytes))
        return false;
    rtf::ToTextDocument(rtf::Read(read.bytes), *document());
    moveCursor(QTextCursor::Start);
    emit SelChange();
    return true;
}

// Collects every fragment that overlaps [from, to). A fragment that straddles an end counts once,
// with its whole format. Equal formats may repeat, which common does not mind.
QList<QTextCharFormat> RichTextBox::selectedFormats() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return {cursor.charFormat()};
    const int from = cursor.selectionStart();
    const int to = cursor.selectionEnd();
    QList<QTextCharFormat> formats;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= from || fragment.position() >= to)
                continue;
            formats.append(fragment.charFormat());
        }
    }
    if (formats.isEmpty()) // only paragraph ends are selected
        formats.append(cursor.charFormat());
    return formats;
}

// Each format is first converted with the document's default font, then compared with the value
// before it by T's ==. The first mismatch gives nullopt. selectedFormats never returns an empty
// list, so a value always comes back when all formats agree.
template <class T, class F>
std::optional<T> RichTextBox::common(F property) const
{
    const QFont defaultFont = document()->defaultFont();
    std::optional<T> value;
    for (const QTextCharFormat& format : selectedFormats()) {
        const T next = property(rtf::FromCharFormat(format, defaultFont));
        if (value && !(*value == next))
            return std::nullopt;
        value = next;
    }
    return value;
}

std::optional<bool> RichTextBox::SelBold() const
{
    return common<bool>([](const rtf::CharFormat& f) { return f.bold; });
}

std::optional<bool> RichTextBox::SelItalic() const
{
    return common<bool>([](const rtf::CharFormat& f) { return f.italic; });
}

std::optional<bool> RichTextBox::SelUnderline() const
{
    return common<bool>([](const rtf::CharFormat& f) { return f.underline; });
}

std::optional<bool> RichTextBox::SelProtected() const
{
    return common<bool>([](const rtf::CharFormat& f) { return f.protect; });
}

std::optional<QColor> RichTextBox::SelColor() const
{
    // A fragment with no colour set compares as the palette's text colour. It therefore agrees
    // with a fragment whose explicit colour is that same colour.
    const QRgb automatic = palette().color(QPalette::Text).rgb();
    const std::optional<QRgb> rgb = common<QRgb>(
        [automatic](const rtf::CharFormat& f) { return f.color.isValid() ? f.color.rgb() : automatic; });
    return rgb ? std::optional<QColor>(QColor(*rgb)) : std::nullopt;
}

std::optional<QString> RichTextBox::SelFontName() const
{
    return common<QString>([](const rtf::CharFormat& f) { return f.font; });
}

std::optional<double> RichTextBox::SelFontSize() const
{
    // Compared in whole half points and halved afterwards: 21 reads as 10.5.
    const std::optional<int> halfPoints = common<int>([](const rtf::CharFormat& f) { return f.halfPoints; });
    return halfPoints ? std::optional<double>(*halfPoints / 2.0) : std::nullopt;
}

// Walks from the paragraph of the selection start up to and including the paragraph of its end.
// Centre is tested before right, and anything else, justified included, reads as Left.
std::optional<rtf::Alignment> RichTextBox::SelAlignment() const
{
    const QTextCursor cursor = textCursor();
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    std::optional<rtf::Alignment> value;
    for (QTextBlock block = document()->findBlock(cursor.selectionStart()); block.isValid(); block = block.next()) {
        const Qt::Alignment qt = block.blockFormat().alignment();
        const rtf::Alignment next = (qt & Qt::AlignHCenter) ? rtf::Alignment::Centre
                                  : (qt & Qt::AlignRight)   ? rtf::Alignment::Right
                                                            : rtf::Alignment::Left;
        if (value && *value != next)
            return std::nullopt;
        value = next;
        if (block == last)
            break;
    }
    return value;
}

// Qt's mergeCurrentCharFormat changes the selected text; with no selection it changes the caret's
// format, so only what is typed next takes it.
void RichTextBox::mergeSelection(const QTextCharFormat& format) { mergeCurrentCharFormat(format); }

void RichTextBox::SetSelBold(bool on)
{
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeSelection(format);
}

void RichTextBox::SetSelItalic(bool on)
{
    QTextCharFormat format;
    format.setFontItalic(on);
    mergeSelection(format);
}

void RichTextBox::SetSelUnderline(bool on)
{
    QTextCharFormat format;
    format.setFontUnderline(on);
    mergeSelection(format);
}

void RichTextBox::SetSelProtected(bool on)
{
    QTextCharFormat format;
    format.setProperty(rtf::kProtectedProperty, on);
    mergeSelection(format);
}

void RichTextBox::SetSelColor(const QColor& color)
{
    QTextCharFormat format;
    format.setForeground(color);
    mergeSelection(format);
}

void RichTextBox::SetSelFontName(const QString& name)
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList{name});
    mergeSelection(format);
}

void RichTextBox::SetSelFontSize(double points)
{
    // A size of zero or less changes nothing.
    if (points <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(points);
    mergeSelection(format);
}

bool RichTextBox::SetSelAlignment(rtf::Alignment alignment)
{
    // Both true and nullopt (a mix) refuse, so one protected character in the selection is enough.
    // With no selection, the caret's format decides.
    if (SelProtected() != false)
        return false;
    QTextBlockFormat format;
    switch (alignment) {
    // AlignAbsolute keeps left and right from swapping in right-to-left paragraphs.
    case rtf::Alignment::Left: format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
    case rtf::Alignment::Right: format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
    case rtf::Alignment::Centre: format.setAlignment(Qt::AlignHCenter); break;
    }
    textCursor().mergeBlockFormat(format);
    return true;
}

// The character at `position` decides. A position past the document's end has no valid block and
// reads as unprotected.
bool RichTextBox::protectedAt(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (position >= fragment.position() && position < fragment.position() + fragment.length())
            return rtf::IsProtected(fragment.charFormat());
    }
    return false; // the paragraph's end
}

bool RichTextBox::rangeHasProtected(int from, int to) const
{
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= from || fragment.position() >= to)
                continue;
            if (rtf::IsProtected(fragment.charFormat()))
                return true;
        }
    }
    return false;
}

bool RichTextBox::EditAllowed(int from, int to) const
{
    if (from < to && rangeHasProtected(from, to))
        return false;
    // Text goes in at `from`: not between two protected characters.
    const QTextBlock block = document()->findBlock(from);
    // With protected characters at 3 and 4, inserting at 4 checks protectedAt(3) and
    // protectedAt(4), both true, so it is refused. Inserting at 5 is allowed. At a paragraph's
    // start the `from > block.position()` test keeps it from ever counting as inside.
    const bool inside = block.isValid() && from > block.position() && protectedAt(from - 1) && protectedAt(to);
    return !inside;
}

bool RichTextBox::selectionEditAllowed() const
{
    const QTextCursor cursor = textCursor();
    return EditAllowed(cursor.selectionStart(), cursor.selectionEnd());
}

// Only a bare caret is handled. Its format is that of the character before it, so without this,
// text typed after protected text would be protected too.
void RichTextBox::unprotectTyping()
{
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection() || !rtf::IsProtected(cursor.charFormat()))
        return;
    QTextCharFormat format = cursor.charFormat();
    format.setProperty(rtf::kProtectedProperty, false);
    setCurrentCharFormat(format);
}

void RichTextBox::keyPressEvent(QKeyEvent* event)
{
    const QTextCursor cursor = textCursor();
    const auto refuse = [event] {
        QApplication::beep();
        event->accept();
    };

    // Keys that remove text: the range they would remove.
    std::optional<QTextCursor::MoveOperation> removes;
    // The checks go from the most specific sequence to the plainest key. Backspace and Delete are
    // also caught by key code, so modified forms such as Shift+Backspace are checked as well.
    if (event->matches(QKeySequence::DeleteStartOfWord))
        removes = QTextCursor::PreviousWord;
    else if (event->matches(QKeySequence::DeleteEndOfWord))
        removes = QTextCursor::EndOfWord;
    else if (event->matches(QKeySequence::DeleteEndOfLine))
        removes = QTextCursor::EndOfBlock;
    else if (event->matches(QKeySequence::DeleteCompleteLine))
        removes = QTextCursor::EndOfBlock;
    else if (event->key() == Qt::Key_Backspace)
        removes = QTextCursor::PreviousCharacter;
    else if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Delete)
        removes = QTextCursor::NextCharacter;

    // A cut with no selection removes nothing and is let through.
    if (event->matches(QKeySequence::Cut)) {
        if (cursor.hasSelection() && rangeHasProtected(cursor.selectionStart(), cursor.selectionEnd()))
            return refuse();
    } else if (removes) {
        QTextCursor range = cursor;
        if (!range.hasSelection()) {
            // A whole-line delete is measured from the paragraph's start to its end, not from the
            // caret.
            if (event->matches(QKeySequence::DeleteCompleteLine))
                range.movePosition(QTextCursor::StartOfBlock);
            range.movePosition(*removes, QTextCursor::KeepAnchor);
        }
        // For example, Backspace right after a protected character gives the range [pos-1, pos),
        // which holds it, so the key is refused with a beep.
        if (rangeHasProtected(range.selectionStart(), range.selectionEnd()))
            return refuse();
    } else if (!event->matches(QKeySequence::Paste)) {
        const QString text = event->text();
        // Ctrl and Meta shortcuts such as Ctrl+B carry text but insert nothing, so they skip the
        // check. Return, Enter, Tab and printable text are checked.
        const bool types = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                        || (!text.isEmpty() && (text.front().isPrint() || text.front() == u'\t')
                            && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)));
        if (types) {
            if (!selectionEditAllowed())
                return refuse();
            unprotectTyping();
        }
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextBox::inputMethodEvent(QInputMethodEvent* event)
{
    // Composing (preedit) text is checked too, so nothing appears at a refused place even before
    // it is committed.
    if (!event->commitString().isEmpty() || !event->preeditString().isEmpty()) {
        if (!selectionEditAllowed()) {
            event->accept();
            return;
        }
        unprotectTyping();
    }
    QTextEdit::inputMethodEvent(event);
}

QMimeData* RichTextBox::createMimeDataFromSelection() const { return CopyOfSelection(textCursor()); }

bool RichTextBox::canInsertFromMimeData(const QMimeData* source) const
{
    // Refusing here covers pastes and drops that Qt routes through this check.
    return selectionEditAllowed() && QTextEdit::canInsertFromMimeData(source);
}

void RichTextBox::insertFromMimeData(const QMimeData* source)
{
    if (!selectionEditAllowed()) {
        QApplication::beep();
        return;
    }
    unprotectTyping();
    // Plain text only: the box takes no rich text, yet Qt inserts Markdown when it is the
    // clipboard's first format, and opens the pictures it names.
    QMimeData plain;
    if (source->hasText())
        plain.setText(source->text());
    QTextEdit::insertFromMimeData(&plain);
}

void RichTextBox::contextMenuEvent(QContextMenuEvent* event)
{
    // The actions are matched by the object names Qt's standard menu gives them. The menu belongs
    // to this method and is deleted once it closes.
    QMenu* menu = createStandardContextMenu(event->pos());
    const QTextCursor cursor = textCursor();
    const bool removesProtected = cursor.hasSelection()
                               && rangeHasProtected(cursor.selectionStart(), cursor.selectionEnd());
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        if ((name == QLatin1String("edit-cut") || name == QLatin1String("edit-delete")) && removesProtected)
            action->setEnabled(false);
        if (name == QLatin1String("edit-paste") && !selectionEditAllowed())
            action->setEnabled(false);
    }
    menu->exec(event->globalPos());
    delete menu;
}

void RichTextBox::mousePressEvent(QMouseEvent* event)
{
    const QTextCursor cursor = textCursor();
    const int at = cursorForPosition(event->position().toPoint()).position();
    // Set only for a left press that lands inside a selection holding protected text.
    m_holdDrag = event->button() == Qt::LeftButton && cursor.hasSelection() && at >= cursor.selectionStart()
              && at < cursor.selectionEnd() && rangeHasProtected(cursor.selectionStart(), cursor.selectionEnd());
    QTextEdit::mousePressEvent(event);
}

void RichTextBox::mouseMoveEvent(QMouseEvent* event)
{
    // Swallowing every move until release stops both the drag and any change to the selection.
    if (m_holdDrag)
        return;
    QTextEdit::mouseMoveEvent(event);
}

void RichTextBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared on every release, so the next press starts unblocked.
    m_holdDrag = false;
    QTextEdit::mouseReleaseEvent(event);
}
