#pragma once

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <utility>

namespace korvala::testing {

// What a test saw of a message box before it answered it.
struct SeenBox {
    QString title;
    QString text;
    QString detailedText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    QString escapeButton;
    bool overrideCursor = false;  // a busy cursor was up while it was open
};

inline SeenBox describe(QMessageBox* box)
{
    SeenBox seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.detailedText = box->detailedText();
    seen.icon = box->icon();
    for (QAbstractButton* button : box->buttons())
        seen.buttons.append(button->text());
    seen.buttons.sort();
    if (box->defaultButton())
        seen.defaultButton = box->defaultButton()->text();
    if (box->escapeButton())
        seen.escapeButton = box->escapeButton()->text();
    seen.overrideCursor = QApplication::overrideCursor() != nullptr;
    return seen;
}

// Answers the modal dialogs that open while it lives, in order, with the
// handlers given; a dialog nobody expected is counted and dismissed with
// Esc, so a test never hangs on it. Polls: the dialogs run their own loops.
class ModalDriver : public QObject {
public:
    using Handler = std::function<void(QWidget*)>;

    ModalDriver()
    {
        connect(&timer_, &QTimer::timeout, this, &ModalDriver::poll);
        timer_.start(10);
    }

    void expect(Handler handler) { handlers_.push_back(std::move(handler)); }

    // Records the next message box and presses the button with `text`.
    void answerMessageBox(const QString& text, SeenBox* seen = nullptr)
    {
        expect([text, seen](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box) {
                widget->close();
                return;
            }
            if (seen)
                *seen = describe(box);
            for (QAbstractButton* button : box->buttons())
                if (button->text() == text) {
                    button->click();
                    return;
                }
            box->close();
        });
    }

    int handled() const { return handled_; }
    int unexpected() const { return unexpected_; }
    bool done() const { return handlers_.empty(); }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->property("korvalaAnswered").toBool())
            return;
        modal->setProperty("korvalaAnswered", true);
        if (handlers_.empty()) {
            ++unexpected_;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(modal, &escape);
            if (modal->isVisible())
                modal->close();
            return;
        }
        Handler handler = std::move(handlers_.front());
        handlers_.pop_front();
        ++handled_;
        handler(modal);
    }

    QTimer timer_;
    std::deque<Handler> handlers_;
    int handled_ = 0;
    int unexpected_ = 0;
};

}  // namespace korvala::testing
