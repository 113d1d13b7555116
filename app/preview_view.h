#pragma once

#include "dxf/drawing_reader.h"
#include "dxf/point_grid.h"

#include <QPointF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

namespace korvala {

// The drawing as it lies in the file: east to the right, north up, white
// ground, each layer in a colour of its own. Only what is in view is drawn,
// found through a grid of the points; where several points share a pixel the
// markers become a density picture, and texts too small to read are left out.
class PreviewView : public QWidget {
    Q_OBJECT

public:
    // Texts and marker circles are drawn from this many pixels up.
    static constexpr double MinTextPixels = 4;
    static constexpr double MinMarkerPixels = 2;

    explicit PreviewView(std::shared_ptr<const Drawing> drawing, QWidget* parent = nullptr);

    // Every point in view, with a margin.
    void fitAll();
    // Zooms by `factor` keeping the drawing point under `pixel` where it is.
    void zoomAt(QPointF pixel, double factor);
    void panBy(QPointF pixels);
    // The drawing point at the view's centre and the pixels per unit.
    void setView(QPointF center, double scale);

    QPointF toScreen(double x, double y) const;
    QPointF toDrawing(QPointF pixel) const;
    double scale() const { return scale_; }  // pixels per drawing unit

    // Draws the view into `painter` over an area of `size` pixels.
    void render(QPainter& painter, QSize size) const;
    // What the status line says of `pixel`: its drawing coordinates and,
    // near a point, the point's name and elevation.
    QString describe(QPointF pixel) const;

signals:
    void statusChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The texts of each layer, and how far from its point a text may reach.
    void indexTexts();
    void renderMarkers(QPainter& painter, const PointGrid::Cells& cells) const;
    // Points per pixel, darker the more share one.
    void renderDensity(QPainter& painter, QSize size, const PointGrid::Cells& cells) const;
    void renderTexts(QPainter& painter, QPointF topLeft, QPointF bottomRight) const;
    // The nearest point within `radius` pixels of `pixel`, or -1.
    std::int64_t pointNear(QPointF pixel, double radius) const;

    std::shared_ptr<const Drawing> drawing_;
    PointGrid grid_;
    // Texts of each layer in order: the k-th of a layer belongs to point k.
    std::vector<std::vector<std::uint32_t>> layerTexts_;
    double tallestText_ = 0;
    double textReach_ = 0;  // how far from its point a text may end, in units
    double centerX_ = 0, centerY_ = 0, scale_ = 1;
    bool fitted_ = false;
    QPointF dragFrom_;
    bool dragging_ = false;
};

}  // namespace korvala
