#include "app/preview_view.h"

#include "app/dialogs.h"
#include "dxf/drawing_format.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace korvala {

namespace {

// Beyond these, markers become the density picture and texts are left out:
// drawing more shapes than pixels shows nothing more and costs the repaint.
constexpr std::int64_t MaxMarkerShapes = 20000;
constexpr std::int64_t MaxTexts = 20000;
constexpr double FitMargin = 0.05;
constexpr double NearPixels = 6;

const QColor MarkerColour(200, 30, 30);
const QColor NameColour(20, 60, 170);
const QColor ElevationColour(0, 120, 50);
const QColor OtherTextColour(110, 110, 110);

QColor textColour(std::string_view layer)
{
    if (layer == drawing_format::NameLayer)
        return NameColour;
    if (layer == drawing_format::ElevationLayer)
        return ElevationColour;
    return OtherTextColour;
}

// The index of a layer among the drawing's text layers; past the last when
// it has none of that name.
std::size_t layerIndexOf(const Drawing& drawing, std::string_view name)
{
    return static_cast<std::size_t>(std::find(drawing.layers.begin(), drawing.layers.end(), name)
                                    - drawing.layers.begin());
}

// The drawing's texts are Windows-1251, its code page, or UTF-8.
QString shown(std::string_view bytes)
{
    return displayText(bytes).trimmed();
}

// One point: a clear red; a hundred and more: nearly black.
QRgb densityColour(std::uint16_t count)
{
    const double darkness = std::min(1.0, std::log10(static_cast<double>(count)) / 2.0);
    const int red = static_cast<int>(230 - 190 * darkness);
    const int other = static_cast<int>(60 - 50 * darkness);
    return qRgb(red, other, other);
}

// Each occupied pixel a dot of three by three, its own pixel on top, so a
// lone point stays visible.
QImage densityPicture(const std::vector<std::uint16_t>& counts, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < h; ++y) {
        const std::uint16_t* row = counts.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            if (row[x] == 0)
                continue;
            const QRgb colour = densityColour(row[x]);
            for (int dy = -1; dy <= 1; ++dy) {
                if (y + dy < 0 || y + dy >= h)
                    continue;
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y + dy));
                const std::uint16_t* counted = counts.data() + static_cast<std::size_t>(y + dy) * w;
                for (int dx = -1; dx <= 1; ++dx) {
                    if (x + dx >= 0 && x + dx < w && (counted[x + dx] == 0 || (dx == 0 && dy == 0)))
                        line[x + dx] = colour;
                }
            }
        }
    }
    return image;
}

}  // namespace

PreviewView::PreviewView(std::shared_ptr<const Drawing> drawing, QWidget* parent)
    : QWidget(parent),
      drawing_(std::move(drawing)),
      grid_(drawing_->inserts)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    indexTexts();
}

void PreviewView::indexTexts()
{
    layerTexts_.assign(drawing_->layers.size(), {});
    std::size_t longest = 0;
    for (std::uint32_t i = 0; i < drawing_->texts.size(); ++i) {
        const DrawingText& t = drawing_->texts[i];
        layerTexts_[t.layer].push_back(i);
        tallestText_ = std::max(tallestText_, t.height);
        longest = std::max<std::size_t>(longest, t.length);
    }
    textReach_ = tallestText_ * (2.0 + static_cast<double>(longest)) + drawing_->markerRadius;
}

void PreviewView::fitAll()
{
    fitted_ = true;
    centerX_ = (grid_.minX() + grid_.maxX()) / 2;
    centerY_ = (grid_.minY() + grid_.maxY()) / 2;
    const double w = std::max(1, width());
    const double h = std::max(1, height());
    const double spanX = grid_.maxX() - grid_.minX();
    const double spanY = grid_.maxY() - grid_.minY();
    if (spanX <= 0 && spanY <= 0) {
        // One point, or all on one spot: its marker a tenth of the view.
        const double reach = drawing_->markerRadius > 0 ? drawing_->markerRadius * 10 : 10;
        scale_ = std::min(w, h) / (2 * reach);
    } else {
        const double sx = spanX > 0 ? w * (1 - 2 * FitMargin) / spanX : INFINITY;
        const double sy = spanY > 0 ? h * (1 - 2 * FitMargin) / spanY : INFINITY;
        scale_ = std::min(sx, sy);
    }
    update();
}

void PreviewView::zoomAt(QPointF pixel, double factor)
{
    const QPointF at = toDrawing(pixel);
    scale_ = std::clamp(scale_ * factor, 1e-9, 1e9);
    // The same drawing point under the same pixel.
    centerX_ = at.x() - (pixel.x() - width() / 2.0) / scale_;
    centerY_ = at.y() + (pixel.y() - height() / 2.0) / scale_;
    update();
}

void PreviewView::setView(QPointF center, double scale)
{
    fitted_ = true;
    centerX_ = center.x();
    centerY_ = center.y();
    scale_ = scale;
    update();
}

void PreviewView::panBy(QPointF pixels)
{
    centerX_ -= pixels.x() / scale_;
    centerY_ += pixels.y() / scale_;
    update();
}

QPointF PreviewView::toScreen(double x, double y) const
{
    return {(x - centerX_) * scale_ + width() / 2.0, height() / 2.0 - (y - centerY_) * scale_};
}

QPointF PreviewView::toDrawing(QPointF pixel) const
{
    return {centerX_ + (pixel.x() - width() / 2.0) / scale_, centerY_ - (pixel.y() - height() / 2.0) / scale_};
}

void PreviewView::render(QPainter& painter, QSize size) const
{
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const QPointF topLeft = toDrawing(QPointF(0, 0));
    const QPointF bottomRight = toDrawing(QPointF(size.width(), size.height()));
    const double radius = drawing_->markerRadius;
    const PointGrid::Cells markers =
        grid_.cellsOver(topLeft.x() - radius, bottomRight.y() - radius, bottomRight.x() + radius, topLeft.y() + radius);
    const std::int64_t inView = grid_.countIn(markers);
    if (radius * scale_ >= MinMarkerPixels && inView <= MaxMarkerShapes)
        renderMarkers(painter, markers);
    else if (inView > 0)
        renderDensity(painter, size, markers);
    renderTexts(painter, topLeft, bottomRight);
}

void PreviewView::renderMarkers(QPainter& painter, const PointGrid::Cells& cells) const
{
    const double radiusPixels = drawing_->markerRadius * scale_;
    painter.setPen(QPen(MarkerColour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    grid_.forEachPointIn(cells, [&](const DrawingPoint& p, std::uint32_t) {
        painter.drawEllipse(toScreen(p.x, p.y), radiusPixels, radiusPixels);
    });
}

void PreviewView::renderDensity(QPainter& painter, QSize size, const PointGrid::Cells& cells) const
{
    const int w = size.width();
    const int h = size.height();
    std::vector<std::uint16_t> counts(static_cast<std::size_t>(w) * h, 0);
    const double halfW = w / 2.0;
    const double halfH = h / 2.0;
    grid_.forEachPointIn(cells, [&](const DrawingPoint& p, std::uint32_t) {
        const double sx = (p.x - centerX_) * scale_ + halfW;
        const double sy = halfH - (p.y - centerY_) * scale_;
        if (sx >= 0 && sy >= 0 && sx < w && sy < h) {
            std::uint16_t& c = counts[static_cast<std::size_t>(sy) * w + static_cast<std::size_t>(sx)];
            if (c != 0xFFFF)
                ++c;
        }
    });
    painter.drawImage(0, 0, densityPicture(counts, w, h));
}

void PreviewView::renderTexts(QPainter& painter, QPointF topLeft, QPointF bottomRight) const
{
    // Texts at their true size, from the left end of their base line.
    if (tallestText_ * scale_ < MinTextPixels || layerTexts_.empty())
        return;
    const PointGrid::Cells near = grid_.cellsOver(topLeft.x() - textReach_, bottomRight.y() - textReach_,
                                                  bottomRight.x() + textReach_, topLeft.y() + textReach_);
    if (grid_.countIn(near) * static_cast<std::int64_t>(layerTexts_.size()) > MaxTexts)
        return;
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QFont font = painter.font();
    font.setPixelSize(100);
    const double capHeight = QFontMetricsF(font).capHeight();
    double fontHeight = -1;
    grid_.forEachPointIn(near, [&](const DrawingPoint&, std::uint32_t i) {
        for (std::size_t layer = 0; layer < layerTexts_.size(); ++layer) {
            if (i >= layerTexts_[layer].size())
                continue;
            const DrawingText& t = drawing_->texts[layerTexts_[layer][i]];
            const double pixels = t.height * scale_;
            if (pixels < MinTextPixels)
                continue;
            if (pixels != fontHeight) {
                fontHeight = pixels;
                font.setPixelSize(std::max(1, static_cast<int>(std::lround(100 * pixels / capHeight))));
                painter.setFont(font);
            }
            painter.setPen(textColour(drawing_->layers[t.layer]));
            painter.drawText(toScreen(t.x, t.y), shown(drawing_->text(t)));
        }
    });
}

std::int64_t PreviewView::pointNear(QPointF pixel, double radius) const
{
    const QPointF at = toDrawing(pixel);
    return grid_.nearest(at.x(), at.y(), radius / scale_);
}

QString PreviewView::describe(QPointF pixel) const
{
    const QPointF at = toDrawing(pixel);
    QString text = QStringLiteral("x = %1   y = %2").arg(at.x(), 0, 'f', 3).arg(at.y(), 0, 'f', 3);
    const std::int64_t i = pointNear(pixel, std::max(NearPixels, drawing_->markerRadius * scale_));
    if (i < 0)
        return text;
    const auto textOf = [&](std::size_t layer) {
        return layer < layerTexts_.size() && static_cast<std::size_t>(i) < layerTexts_[layer].size()
                   ? shown(drawing_->text(drawing_->texts[layerTexts_[layer][i]]))
                   : QString();
    };
    return text
           + QStringLiteral("   пункт %1, отметка %2")
                 .arg(textOf(layerIndexOf(*drawing_, drawing_format::NameLayer)),
                      textOf(layerIndexOf(*drawing_, drawing_format::ElevationLayer)));
}

void PreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    render(painter, size());
}

void PreviewView::resizeEvent(QResizeEvent*)
{
    if (!fitted_)
        fitAll();
}

void PreviewView::wheelEvent(QWheelEvent* event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomAt(event->position(), std::pow(1.25, steps));
    event->accept();
}

void PreviewView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        dragFrom_ = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
}

void PreviewView::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_) {
        panBy(event->position() - dragFrom_);
        dragFrom_ = event->position();
    }
    emit statusChanged(describe(event->position()));
}

void PreviewView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        unsetCursor();
    }
}

void PreviewView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Home || event->key() == Qt::Key_F) {
        fitAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace korvala
