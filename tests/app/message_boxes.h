#pragma once

#include "app/dialogs.h"
#include "tests/app/modal_driver.h"

#include <QList>
#include <QMessageBox>
#include <deque>
#include <optional>
#include <utility>

namespace korvala::testing {

// Answers the window's message boxes and error dialogs through the dialogs'
// seam while it lives: no box opens, each is seen and answered at once, in
// order, so a test neither polls nor waits, and a box nobody expected is
// counted (and answered with its escape button).
class MessageBoxAnswers {
public:
    MessageBoxAnswers()
    {
        setMessageBoxAnswer([this](QMessageBox& box) { return answerBox(box); });
    }
    ~MessageBoxAnswers() { setMessageBoxAnswer({}); }
    MessageBoxAnswers(const MessageBoxAnswers&) = delete;
    MessageBoxAnswers& operator=(const MessageBoxAnswers&) = delete;

    // The next box is answered with the button captioned `text` (empty: its
    // default button).
    void answer(const QString& text = {}) { answers_.push_back(text); }
    // The next box is answered as Esc answers it.
    void answerEscape() { answers_.push_back(std::nullopt); }

    // Every box seen, in order.
    const QList<SeenBox>& seen() const { return seen_; }
    QStringList texts() const
    {
        QStringList texts;
        for (const SeenBox& box : seen_)
            texts.append(box.text);
        return texts;
    }
    int unexpected() const { return unexpected_; }
    bool done() const { return answers_.empty(); }

private:
    QAbstractButton* answerBox(QMessageBox& box)
    {
        seen_.append(describe(&box));
        if (answers_.empty()) {
            ++unexpected_;
            return nullptr;
        }
        const std::optional<QString> text = answers_.front();
        answers_.pop_front();
        if (!text)
            return box.escapeButton();
        if (text->isEmpty())
            return box.defaultButton();
        for (QAbstractButton* button : box.buttons())
            if (button->text() == *text)
                return button;
        return nullptr;
    }

    std::deque<std::optional<QString>> answers_;
    QList<SeenBox> seen_;
    int unexpected_ = 0;
};

}  // namespace korvala::testing
