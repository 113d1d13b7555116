#pragma once

#include <QLineEdit>

namespace korvala {

// The toolkit's message for a masked field left incomplete.
inline constexpr const char* MaskMismatchMessage = "The current text does not match the specified mask.";

// A parameter field: a line edit with an input mask (set in the form) that
// complains when the focus leaves it changed and incomplete.
class MaskEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit MaskEdit(QWidget* parent = nullptr);

    // The text with a blank in place of every unfilled position.
    QString parameterText() const;

signals:
    // The focus left the field after a change, and a position is unfilled.
    void maskMismatch();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString textOnEntry_;
};

}  // namespace korvala
