#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QLabel;

namespace korvala {

struct Drawing;
class PreviewView;

// "Просмотр — <drawing>": the drawing fitted to the window, a button to fit
// it again, one to save what is shown as a PNG, a box to show true sizes
// only, and a status line.
class PreviewWindow : public QWidget {
    Q_OBJECT

public:
    PreviewWindow(const QString& drawingFileName, std::shared_ptr<const Drawing> drawing, QWidget* parent = nullptr);

    PreviewView* view() const { return view_; }
    // What is shown, as a picture.
    QImage picture() const;

public slots:
    void savePicture();

private:
    QString drawingFileName_;
    PreviewView* view_;
    QLabel* status_;
};

// Reads the drawing and opens its preview window; EDrawingError when the
// file is no drawing this program can show.
PreviewWindow* openPreview(const QString& drawingFileName, const std::string& fileNameBytes, QWidget* parent);

}  // namespace korvala
