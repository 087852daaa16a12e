#pragma once
// The texts a dialog shows on its own controls: labels, buttons, check boxes and frame titles.
// Header-only, so that a test links nothing more for it.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QWidget>

inline QStringList Captions(const QWidget& dialog)
{
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QGroupBox* frame : dialog.findChildren<QGroupBox*>())
        texts << frame->title();
    return texts;
}

// The captions of `expected` that the dialog does not show, exactly as written.
inline QStringList MissingCaptions(const QWidget& dialog, const QStringList& expected)
{
    const QStringList shown = Captions(dialog);
    QStringList missing;
    for (const QString& caption : expected) {
        if (!shown.contains(caption))
            missing << caption;
    }
    return missing;
}
