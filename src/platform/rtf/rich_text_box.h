#pragma once
// The rich-text box of the templates: a QTextEdit whose content is read and written as RTF
// markup, with the selection's formatting as properties that are null (std::nullopt) when the
// selection mixes several values, and a SelChange signal on every move of the caret or
// selection.
//
// Protection is a character property: protected text cannot be typed into, deleted, cut, dragged
// away or pasted over by the user, and the alignment of a paragraph that holds protected selected text
// does not change. Text typed right after protected text is not protected. Changing the content
// from code (TextRTF, Text, LoadFile, the Sel… setters) is never refused.
//
// With no selection the properties are those of the character before the caret (what typing
// would use); the alignment is always that of the paragraphs the selection touches.

#include "platform/rtf/rtf.h"

#include <QTextEdit>
#include <optional>

class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);

    // The whole content as RTF markup, and replacing it with markup (plain text in the box's
    // font when it is not RTF).
    QString TextRTF() const;
    void SetTextRTF(const QString& markup);
    // Replaces the content with plain text in the box's font.
    void SetText(const QString& text);
    QString Text() const;
    // Loads an .rtf file, replacing the content. False (content unchanged) when the file cannot
    // be read (no regular file, larger than any template) or is not RTF.
    bool LoadFile(const QString& path);

    std::optional<bool> SelBold() const;
    std::optional<bool> SelItalic() const;
    std::optional<bool> SelUnderline() const;
    std::optional<bool> SelProtected() const;
    // The automatic colour reads as the box's text colour.
    std::optional<QColor> SelColor() const;
    std::optional<QString> SelFontName() const;
    // In points.
    std::optional<double> SelFontSize() const;
    std::optional<rtf::Alignment> SelAlignment() const;

    void SetSelBold(bool on);
    void SetSelItalic(bool on);
    void SetSelUnderline(bool on);
    void SetSelProtected(bool on);
    void SetSelColor(const QColor& color);
    void SetSelFontName(const QString& name);
    void SetSelFontSize(double points);
    // False, changing nothing, when any selected character is protected.
    bool SetSelAlignment(rtf::Alignment alignment);

    // Whether the user may replace [from, to) of the content with typed or pasted text (an
    // empty range: insert at `from`); the same rule the box applies to the user's edits.
    bool EditAllowed(int from, int to) const;

signals:
    void SelChange();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // The selection as plain text and HTML only (rich_text_copy.h).
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The character formats of the selected characters (or the one typing would use).
    QList<QTextCharFormat> selectedFormats() const;
    template <class T, class F>
    std::optional<T> common(F property) const;
    void mergeSelection(const QTextCharFormat& format);
    bool protectedAt(int position) const;
    bool rangeHasProtected(int from, int to) const;
    bool selectionEditAllowed() const;
    // Typing after protected text must not inherit its protection.
    void unprotectTyping();

    // A press inside a selection that holds protected text: moving must not drag the text away.
    bool m_holdDrag = false;
};
