/*
 * Builds the window that shows one drawing, with its buttons, check box and status line wired to a
 * single view, and turns that view into a PNG on request. openPreview reads the drawing before it
 * creates the window, so a failed read leaves no window behind. savePicture takes its image from
 * picture(), which renders at the view's current size, so the window's size decides the size of
 * the saved picture.
 */
#include "app/preview_window.h"

#include "app/dialogs.h"
#include "app/preview_view.h"
#include "dxf/drawing_reader.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

namespace korvala {

PreviewWindow::PreviewWindow(const QString& drawingFileName, std::shared_ptr<const Drawing> drawing, QWidget* parent)
    : QWidget(parent, Qt::Window),
      drawingFileName_(drawingFileName),
      view_(new PreviewView(std::move(drawing), this)),
      status_(new QLabel(this))
{
    setObjectName(QStringLiteral("Preview"));
    // Closing deletes the window, so a pointer from openPreview is good only until then; a window
    // built on the stack has to switch this off.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Просмотр — ") + QFileInfo(drawingFileName).fileName());
    auto* fit = new QPushButton(QStringLiteral("Вписать всё"), this);
    fit->setObjectName(QStringLiteral("FitButton"));
    fit->setToolTip(QStringLiteral("Все точки в окне (Home)"));
    auto* save = new QPushButton(QStringLiteral("Сохранить картинку"), this);
    save->setObjectName(QStringLiteral("SavePictureButton"));
    auto* trueSize = new QCheckBox(QStringLiteral("Истинный размер"), this);
    trueSize->setObjectName(QStringLiteral("TrueSizeBox"));
    trueSize->setToolTip(QStringLiteral("Тексты и знаки в размере чертежа; слишком мелкие не показываются"));
    // A click on the box then leaves the keyboard, and with it the Home key, to the view.
    trueSize->setFocusPolicy(Qt::NoFocus);
    connect(fit, &QPushButton::clicked, view_, &PreviewView::fitAll);
    connect(trueSize, &QCheckBox::toggled, view_, &PreviewView::setTrueSize);
    connect(save, &QPushButton::clicked, this, &PreviewWindow::savePicture);
    connect(view_, &PreviewView::statusChanged, status_, &QLabel::setText);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fit);
    buttons->addWidget(save);
    buttons->addWidget(trueSize);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(view_, 1);
    layout->addWidget(status_);
    // Stands until the view first sends statusChanged.
    status_->setText(QStringLiteral("Колесо мыши — масштаб, перетаскивание — сдвиг, Home — всё в окне"));
    resize(900, 700);
    view_->setFocus();
}

QImage PreviewWindow::picture() const
{
    QImage image(view_->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    view_->render(painter, view_->size());
    return image;
}

void PreviewWindow::savePicture()
{
    const QString name =
        QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить картинку"),
                                     drawingFileName_ + QStringLiteral(".png"), QStringLiteral("PNG (*.png)"));
    // An empty name means the dialog was cancelled.
    if (name.isEmpty())
        return;
    // The dialog opens only when saving failed; _Exit then leaves at once, with no destructors
    // run.
    if (!picture().save(name, "PNG") && showErrorDialog(this, ("Unable to create file \"" + name + "\"").toStdString()))
        std::_Exit(0);  // "Abort"
}

PreviewWindow* openPreview(const QString& drawingFileName, const std::string& fileNameBytes, QWidget* parent)
{
    auto drawing = std::make_shared<const Drawing>(ReadDrawing(fileNameBytes));
    auto* window = new PreviewWindow(drawingFileName, std::move(drawing), parent);
    window->show();
    return window;
}

}  // namespace korvala
