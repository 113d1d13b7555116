#include "app/mask_edit.h"

#include <QFocusEvent>

namespace korvala {

namespace {

// Focus that goes to another application or a popup menu and comes back has
// not left the field.
bool leavesField(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {}

QString MaskEdit::parameterText() const
{
    // displayText() shows the blank character of the mask, text() drops it.
    // The blank character follows the last ';' of the mask ("99.99;_").
    const QString mask = inputMask();
    const qsizetype semicolon = mask.lastIndexOf(QLatin1Char(';'));
    QString shown = displayText();
    if (semicolon >= 0 && semicolon + 1 < mask.size())
        shown.replace(mask.at(semicolon + 1), QLatin1Char(' '));
    return shown;
}

void MaskEdit::focusInEvent(QFocusEvent* event)
{
    if (leavesField(event->reason()))
        textOnEntry_ = displayText();
    QLineEdit::focusInEvent(event);
}

void MaskEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (leavesField(event->reason()) && displayText() != textOnEntry_ && !hasAcceptableInput())
        emit maskMismatch();
}

}  // namespace korvala
