#pragma once

#include "dxf/drawing_reader.h"
#include "dxf/point_grid.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

namespace korvala {

// The drawing as it lies in the file: east to the right, north up, white
// ground, each layer in a colour of its own: the LAYER table's for the
// markers and lines of codes, each marker as its code's symbol. Only what is
// in view is drawn, found through a grid of the points and the extent of
// each line. While few enough points are in view,
// their names, elevations and codes are drawn large enough to read beside
// markers large enough to see; where more points crowd, or at true size,
// several points on a pixel become a density picture and texts too small to
// read are left out; lines are drawn at any scale.
class PreviewView : public QWidget {
    Q_OBJECT

public:
    // At true size, texts and marker circles are drawn from this many pixels up.
    static constexpr double MinTextPixels = 4;
    static constexpr double MinMarkerPixels = 2;
    // Up to this many points in view get readable labels: beyond it the
    // labels would cover each other and the view anyway.
    static constexpr std::int64_t ReadableLabelPoints = 2000;
    // Readable labels: capitals at least this high, markers at least this
    // radius, in pixels.
    static constexpr double ReadableTextPixels = 9;
    static constexpr double ReadableMarkerPixels = 3;

    // A text as the view draws it: of point `point`, the drawing's text
    // `text`, from the left end of its base line with capitals `capPixels`
    // high; `box` is the line it takes, its advance by the font's ascent and
    // descent.
    struct Label {
        std::uint32_t point;
        std::uint32_t text;
        QPointF baseline;
        double capPixels;
        QRectF box;
    };

    explicit PreviewView(std::shared_ptr<const Drawing> drawing, QWidget* parent = nullptr);

    // What a layer of AutoCAD colour index `aci` is drawn in on the white
    // ground: its colour, darkened where too light to see there (white,
    // colour 7, is black); today's marker red for 0, a layer the LAYER table
    // lacks.
    static QColor layerColour(int aci);

    // Every point in view, with a margin.
    void fitAll();
    // Zooms by `factor` keeping the drawing point under `pixel` where it is.
    void zoomAt(QPointF pixel, double factor);
    void panBy(QPointF pixels);
    // The drawing point at the view's centre and the pixels per unit.
    void setView(QPointF center, double scale);

    // Texts and markers at their true size only, as the drawing has them.
    bool trueSize() const { return trueSize_; }

    QPointF toScreen(double x, double y) const;
    QPointF toDrawing(QPointF pixel) const;
    double scale() const { return scale_; }  // pixels per drawing unit

    // Draws the view into `painter` over an area of `size` pixels.
    void render(QPainter& painter, QSize size) const;
    // Every text drawn over an area of `size` pixels, in the order drawn.
    std::vector<Label> labels(QSize size) const;
    // What the status line says of `pixel`: its drawing coordinates and,
    // near a point, the point's name, elevation and code if it has one.
    QString describe(QPointF pixel) const;

public slots:
    void setTrueSize(bool on);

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
    static constexpr std::uint32_t NoText = 0xFFFFFFFF;

    // What one paint over an area shows: the drawing's corners, the cells
    // under the markers and the points they hold, and whether labels are
    // readable.
    struct Frame {
        QPointF topLeft, bottomRight;
        PointGrid::Cells markers;
        std::int64_t inView;
        bool readable;
    };

    // The texts of each layer, and how far from its point a text may reach.
    void indexTexts();
    // Which point each code belongs to.
    void indexCodes();
    // Point i's text of a layer, or NoText.
    std::uint32_t textOf(std::uint32_t point, std::size_t layer) const;
    Frame frame(QSize size) const;
    // Each marker as its symbol, layer by layer.
    void renderMarkers(QPainter& painter, const PointGrid::Cells& cells, double radiusPixels) const;
    // The lines whose extent meets the view, each segment cut to it.
    void renderLines(QPainter& painter, const Frame& frame, QSize size) const;
    // Points per pixel, darker the more share one.
    void renderDensity(QPainter& painter, QSize size, const PointGrid::Cells& cells) const;
    void renderTexts(QPainter& painter, const Frame& frame, QSize size) const;
    // Calls visit(label, font) for each text drawn, by point, in the frame.
    template <typename Visit> void forEachLabel(const Frame& frame, QSize size, Visit visit) const;
    template <typename Visit> void forEachTrueSizeLabel(const Frame& frame, Visit visit) const;
    template <typename Visit> void forEachReadableLabel(const Frame& frame, QSize size, Visit visit) const;
    // A text where the drawing has it, at its true size.
    Label trueSizeLabel(std::uint32_t point, std::uint32_t text) const;
    // A point's texts where the drawing has them, those large enough to
    // read; with `othersOnly`, not those of the name, elevation and code.
    template <typename Fonts, typename Visit>
    void forEachTrueSizeText(std::uint32_t point, bool othersOnly, Fonts& fonts, Visit& visit) const;
    // The nearest point within `radius` pixels of `pixel`, or -1.
    std::int64_t pointNear(QPointF pixel, double radius) const;

    // An area of the drawing, in drawing units.
    struct Extent {
        double left, bottom, right, top;
    };
    // Up to PieceSteps segments of a line with their extent: a long line is
    // looked at piece by piece, so a view of a part of it walks only the
    // pieces there. The last piece of a closed line takes the segment back
    // to its first vertex.
    struct LinePiece {
        Extent extent;
        std::uint32_t line;   // in Drawing::lines
        std::uint32_t first;  // its first vertex, in the line
        std::uint32_t steps;  // segments
    };
    static constexpr std::uint32_t PieceSteps = 64;

    // The pieces of the lines, layer by layer, then the extent of all.
    void indexLines();

    std::shared_ptr<const Drawing> drawing_;
    PointGrid grid_;
    std::vector<LinePiece> pieces_;     // by layer, then in the order of the lines
    Extent extent_{0, 0, 0, 0};         // of the points and lines
    std::vector<QColor> shapeColours_;  // of each layer of markers and lines
    // Texts of each layer in order: the k-th of a layer belongs to point k,
    // except codes, which only some points have.
    std::vector<std::vector<std::uint32_t>> layerTexts_;
    std::vector<QColor> layerColours_;
    std::size_t nameLayer_, elevationLayer_, codeLayer_;  // past the last when the drawing has none
    // Each point's code, or NoText; empty without codes.
    std::vector<std::uint32_t> pointCode_;
    std::size_t longestText_ = 0;  // in bytes
    double tallestText_ = 0;
    double textReach_ = 0;  // how far from its point a text may end, in units
    double centerX_ = 0, centerY_ = 0, scale_ = 1;
    bool fitted_ = false;
    bool trueSize_ = false;
    QPointF dragFrom_;
    bool dragging_ = false;
};

}  // namespace korvala
