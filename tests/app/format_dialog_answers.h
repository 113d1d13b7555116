#pragma once

#include "app/point_format_dialog.h"

#include <QPushButton>
#include <deque>
#include <functional>
#include <utility>

namespace korvala::testing {

// Answers the point format dialog through its seam while it lives: each
// dialog is handed, set up, to the next handler, which works its controls;
// a dialog nobody expected is counted and left unanswered (cancelled).
class PointFormatDialogAnswers {
public:
    using Handler = std::function<void(PointFormatDialog& dialog)>;

    PointFormatDialogAnswers()
    {
        setPointFormatDialogAnswer([this](PointFormatDialog& dialog) { answerDialog(dialog); });
    }
    ~PointFormatDialogAnswers() { setPointFormatDialogAnswer({}); }
    PointFormatDialogAnswers(const PointFormatDialogAnswers&) = delete;
    PointFormatDialogAnswers& operator=(const PointFormatDialogAnswers&) = delete;

    void answer(Handler handler) { handlers_.push_back(std::move(handler)); }
    // The next dialog is answered with its button `text` ("ОК", "Отмена"),
    // after `before` has worked its controls.
    void answerWith(const QString& text, Handler before = {})
    {
        answer([text, before = std::move(before)](PointFormatDialog& dialog) {
            if (before)
                before(dialog);
            click(dialog, text);
        });
    }

    // Clicks the dialog's button captioned `text`, as the user would: a
    // disabled button does nothing.
    static void click(PointFormatDialog& dialog, const QString& text)
    {
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == text)
                button->click();
    }

    int seen() const { return seen_; }
    int unexpected() const { return unexpected_; }
    bool done() const { return handlers_.empty(); }

private:
    void answerDialog(PointFormatDialog& dialog)
    {
        ++seen_;
        if (handlers_.empty()) {
            ++unexpected_;
            return;
        }
        Handler handler = std::move(handlers_.front());
        handlers_.pop_front();
        handler(dialog);
    }

    std::deque<Handler> handlers_;
    int seen_ = 0;
    int unexpected_ = 0;
};

}  // namespace korvala::testing
