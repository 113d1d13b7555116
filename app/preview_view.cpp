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
#include <optional>

namespace korvala {

namespace {

using drawing_format::CodeDrop;
using drawing_format::ElevationOffset;

// Beyond these, markers become the density picture and texts are left out:
// drawing more shapes than pixels shows nothing more and costs the repaint.
constexpr std::int64_t MaxMarkerShapes = 20000;
constexpr std::int64_t MaxTexts = 20000;
// Beyond this many segments in view, lines are drawn without smoothing.
constexpr std::int64_t MaxLineSegments = 20000;
constexpr double FitMargin = 0.05;
constexpr double NearPixels = 6;
// Between a marker and its readable labels, and between the labels.
constexpr double LabelGap = 2;
// The writer puts a code and its point at positions in thousandths; read
// back, they differ by rounding only.
constexpr double CodeMatch = 0.002;

// Lighter colours (by luma, 0 to 255) are darkened to it: a thin line of
// yellow or pale tint all but vanishes on white.
constexpr double MaxLuma = 140;

const QColor MarkerColour(200, 30, 30);
const QColor NameColour(20, 60, 170);
const QColor ElevationColour(0, 120, 50);
const QColor CodeColour(140, 40, 160);
const QColor OtherTextColour(110, 110, 110);

QColor textColour(std::string_view layer)
{
    if (layer == drawing_format::NameLayer)
        return NameColour;
    if (layer == drawing_format::ElevationLayer)
        return ElevationColour;
    if (layer == drawing_format::CodeLayer)
        return CodeColour;
    return OtherTextColour;
}

// AutoCAD's colour index: seven named colours and two greys, 24 hues of 15
// degrees each in five shades, full and pale, and six greys to white.
QColor indexColour(int aci)
{
    static constexpr QRgb Named[] = {qRgb(0, 0, 0),       qRgb(255, 0, 0),    qRgb(255, 255, 0), qRgb(0, 255, 0),
                                     qRgb(0, 255, 255),   qRgb(0, 0, 255),    qRgb(255, 0, 255), qRgb(255, 255, 255),
                                     qRgb(128, 128, 128), qRgb(192, 192, 192)};
    static constexpr int Greys[] = {51, 80, 105, 130, 190, 255};
    static constexpr int Values[] = {255, 204, 153, 127, 76};
    if (aci < 10)
        return QColor(Named[aci]);
    if (aci >= 250)
        return QColor(Greys[aci - 250], Greys[aci - 250], Greys[aci - 250]);
    const int shade = aci % 10;
    return QColor::fromHsvF(static_cast<float>((aci / 10 - 1) * 15) / 360.0f, shade % 2 == 0 ? 1.0f : 0.5f,
                            static_cast<float>(Values[shade / 2]) / 255.0f);
}

// Where the segment from `a` to `b` crosses `area`, or false: Liang and
// Barsky's clipping. What lies beyond the view costs no drawing, and a line
// picture writes only pixels of its own.
bool clipToArea(QPointF& a, QPointF& b, const QRectF& area)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    const auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-dx, a.x() - area.left()) || !edge(dx, area.right() - a.x()) || !edge(-dy, a.y() - area.top())
        || !edge(dy, area.bottom() - a.y()))
        return false;
    const QPointF from = a;
    if (t1 < 1)
        b = QPointF(from.x() + t1 * dx, from.y() + t1 * dy);
    if (t0 > 0)
        a = QPointF(from.x() + t0 * dx, from.y() + t0 * dy);
    return true;
}

// Lines drawn pixel by pixel over a clear picture, each pixel in the colour
// of the last line over it.
class LinePicture {
public:
    explicit LinePicture(QSize size) : image_(size, QImage::Format_ARGB32_Premultiplied)
    {
        image_.fill(Qt::transparent);
    }

    void draw(const std::vector<QLineF>& segments, const QColor& colour)
    {
        const QRgb rgb = colour.rgba();
        const int w = image_.width(), h = image_.height();
        const QRectF inside(0, 0, w, h);
        uchar* bits = image_.bits();
        const qsizetype stride = image_.bytesPerLine();
        for (const QLineF& segment : segments) {
            QPointF a = segment.p1(), b = segment.p2();
            if (!clipToArea(a, b, inside))
                continue;
            const double dx = b.x() - a.x(), dy = b.y() - a.y();
            const int n = static_cast<int>(std::ceil(std::max(std::abs(dx), std::abs(dy))));
            const double sx = n > 0 ? dx / n : 0, sy = n > 0 ? dy / n : 0;
            double x = a.x(), y = a.y();
            for (int k = 0; k <= n; ++k, x += sx, y += sy) {
                // The far edges belong to the last pixel.
                const int px = std::min(static_cast<int>(x), w - 1);
                const int py = std::min(static_cast<int>(y), h - 1);
                reinterpret_cast<QRgb*>(bits + py * stride)[px] = rgb;
            }
        }
    }

    const QImage& image() const { return image_; }

private:
    QImage image_;
};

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

// Fonts by the height of their capitals, a drawing's text height being that
// of its capitals. The last one is kept: labels come in runs of one size.
class LabelFonts {
public:
    struct Sized {
        const QFont& font;
        double ascent, descent;
    };

    explicit LabelFonts(QFont base) : font_(std::move(base))
    {
        font_.setPixelSize(100);
        capPer100_ = QFontMetricsF(font_).capHeight();
        if (capPer100_ <= 0)
            capPer100_ = 70;
        font_.setPixelSize(1);
    }

    // Capitals `pixels` high; with `atLeast`, never less.
    Sized operator()(double pixels, bool atLeast)
    {
        const double size = 100 * pixels / capPer100_;
        const int pixelSize = std::max(1, static_cast<int>(atLeast ? std::ceil(size) : std::round(size)));
        if (pixelSize != font_.pixelSize() || ascent_ < 0) {
            font_.setPixelSize(pixelSize);
            const QFontMetricsF metrics(font_);
            ascent_ = metrics.ascent();
            descent_ = metrics.descent();
        }
        return {font_, ascent_, descent_};
    }

private:
    QFont font_;
    double capPer100_;
    double ascent_ = -1, descent_ = -1;
};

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
    for (const DrawingLayer& layer : drawing_->shapeLayers)
        shapeColours_.push_back(layerColour(layer.colour));
    indexLines();
    indexTexts();
    indexCodes();
}

void PreviewView::indexLines()
{
    const std::vector<DrawingLine>& lines = drawing_->lines;
    std::vector<std::uint32_t> order(lines.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return lines[a].layer < lines[b].layer; });
    extent_ = {grid_.minX(), grid_.minY(), grid_.maxX(), grid_.maxY()};
    bool anything = !grid_.empty();
    for (const std::uint32_t i : order) {
        const DrawingLine& line = lines[i];
        if (line.count < 2)
            continue;
        const DrawingPoint* vertices = drawing_->vertices.data() + line.start;
        // A closed line of two vertices would go back along itself.
        const std::uint32_t steps = line.closed && line.count > 2 ? line.count : line.count - 1;
        for (std::uint32_t first = 0; first < steps; first += PieceSteps) {
            const std::uint32_t pieceSteps = std::min(PieceSteps, steps - first);
            Extent e{vertices[first].x, vertices[first].y, vertices[first].x, vertices[first].y};
            for (std::uint32_t k = first + 1; k <= first + pieceSteps; ++k) {
                const DrawingPoint& v = vertices[k % line.count];
                e = {std::min(e.left, v.x), std::min(e.bottom, v.y), std::max(e.right, v.x), std::max(e.top, v.y)};
            }
            pieces_.push_back({e, i, first, pieceSteps});
            if (!anything)
                extent_ = e;
            anything = true;
            extent_ = {std::min(extent_.left, e.left), std::min(extent_.bottom, e.bottom),
                       std::max(extent_.right, e.right), std::max(extent_.top, e.top)};
        }
    }
}

QColor PreviewView::layerColour(int aci)
{
    if (aci <= 0 || aci > 255)
        return MarkerColour;
    if (aci == 7)
        return Qt::black;
    const QColor colour = indexColour(aci);
    const double luma = 0.299 * colour.red() + 0.587 * colour.green() + 0.114 * colour.blue();
    if (luma <= MaxLuma)
        return colour;
    const double darker = MaxLuma / luma;
    return QColor(static_cast<int>(colour.red() * darker), static_cast<int>(colour.green() * darker),
                  static_cast<int>(colour.blue() * darker));
}

void PreviewView::indexTexts()
{
    layerTexts_.assign(drawing_->layers.size(), {});
    for (std::uint32_t i = 0; i < drawing_->texts.size(); ++i) {
        const DrawingText& t = drawing_->texts[i];
        layerTexts_[t.layer].push_back(i);
        tallestText_ = std::max(tallestText_, t.height);
        longestText_ = std::max<std::size_t>(longestText_, t.length);
    }
    for (const std::string& layer : drawing_->layers)
        layerColours_.push_back(textColour(layer));
    nameLayer_ = layerIndexOf(*drawing_, drawing_format::NameLayer);
    elevationLayer_ = layerIndexOf(*drawing_, drawing_format::ElevationLayer);
    codeLayer_ = layerIndexOf(*drawing_, drawing_format::CodeLayer);
    // Across its length and from above the name to below the code.
    textReach_ = tallestText_ * (2.0 + static_cast<double>(longestText_)) + drawing_->markerRadius
                 + drawing_format::NameOffset + ElevationOffset + CodeDrop * tallestText_;
}

void PreviewView::indexCodes()
{
    if (codeLayer_ >= layerTexts_.size())
        return;
    pointCode_.assign(drawing_->inserts.size(), NoText);
    // Codes come in the order of their points, so of the points under a code
    // (several may share a spot) the first after the last code's point is its
    // own.
    std::uint32_t next = 0;
    for (const std::uint32_t code : layerTexts_[codeLayer_]) {
        const DrawingText& t = drawing_->texts[code];
        const double x = t.x;
        const double y = t.y + ElevationOffset + CodeDrop * t.height;
        std::int64_t first = -1, firstAfter = -1;
        const PointGrid::Cells under = grid_.cellsOver(x - CodeMatch, y - CodeMatch, x + CodeMatch, y + CodeMatch);
        grid_.forEachPointIn(under, [&](const DrawingPoint& p, std::uint32_t i) {
            if (std::abs(p.x - x) > CodeMatch || std::abs(p.y - y) > CodeMatch || pointCode_[i] != NoText)
                return;
            if (first < 0 || i < first)
                first = i;
            if (i >= next && (firstAfter < 0 || i < firstAfter))
                firstAfter = i;
        });
        const std::int64_t point = firstAfter >= 0 ? firstAfter : first;
        if (point >= 0) {
            pointCode_[point] = code;
            next = static_cast<std::uint32_t>(point) + 1;
        }
    }
}

std::uint32_t PreviewView::textOf(std::uint32_t point, std::size_t layer) const
{
    if (layer >= layerTexts_.size())
        return NoText;
    if (layer == codeLayer_)
        return pointCode_[point];
    return point < layerTexts_[layer].size() ? layerTexts_[layer][point] : NoText;
}

void PreviewView::fitAll()
{
    fitted_ = true;
    centerX_ = (extent_.left + extent_.right) / 2;
    centerY_ = (extent_.bottom + extent_.top) / 2;
    const double w = std::max(1, width());
    const double h = std::max(1, height());
    const double spanX = extent_.right - extent_.left;
    const double spanY = extent_.top - extent_.bottom;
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

void PreviewView::setTrueSize(bool on)
{
    trueSize_ = on;
    update();
}

PreviewView::Frame PreviewView::frame(QSize size) const
{
    Frame f;
    f.topLeft = toDrawing(QPointF(0, 0));
    f.bottomRight = toDrawing(QPointF(size.width(), size.height()));
    const double radius = drawing_->markerRadius;
    f.markers = grid_.cellsOver(f.topLeft.x() - radius, f.bottomRight.y() - radius, f.bottomRight.x() + radius,
                                f.topLeft.y() + radius);
    f.inView = grid_.countIn(f.markers);
    f.readable = false;
    // The cells' count takes in all points of the cells along the border:
    // counted one by one while few enough to draw as shapes anyway.
    if (!trueSize_ && f.inView <= MaxMarkerShapes) {
        const double w = size.width();
        const double h = size.height();
        std::int64_t inView = 0;
        grid_.forEachPointIn(f.markers, [&](const DrawingPoint& p, std::uint32_t) {
            const QPointF at = toScreen(p.x, p.y);
            inView += at.x() >= 0 && at.y() >= 0 && at.x() <= w && at.y() <= h;
        });
        f.readable = inView <= ReadableLabelPoints;
    }
    return f;
}

void PreviewView::render(QPainter& painter, QSize size) const
{
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const Frame f = frame(size);
    const double radiusPixels = drawing_->markerRadius * scale_;
    // Lines under the markers, at any scale.
    renderLines(painter, f, size);
    if (f.readable)
        renderMarkers(painter, f.markers, std::max(radiusPixels, ReadableMarkerPixels));
    else if (radiusPixels >= MinMarkerPixels && f.inView <= MaxMarkerShapes)
        renderMarkers(painter, f.markers, radiusPixels);
    else if (f.inView > 0)
        renderDensity(painter, size, f.markers);
    renderTexts(painter, f, size);
}

void PreviewView::renderMarkers(QPainter& painter, const PointGrid::Cells& cells, double radiusPixels) const
{
    // One pen a layer: the markers sorted by layer, those of one drawn
    // together, the symbols' strokes in one call.
    struct Placed {
        std::uint16_t layer;
        DrawingSymbol symbol;
        QPointF at;
    };
    std::vector<Placed> placed;
    grid_.forEachPointIn(cells, [&](const DrawingPoint& p, std::uint32_t i) {
        placed.push_back({drawing_->insertLayers[i], drawing_->symbols[i], toScreen(p.x, p.y)});
    });
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.layer < b.layer; });
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The symbols as the writer's blocks have them: a cross along the axes,
    // a square about the circle, a triangle in it, a corner at the top.
    const double r = radiusPixels;
    const double halfBase = r * std::sqrt(3.0) / 2;
    std::vector<QLineF> strokes;
    for (std::size_t first = 0; first < placed.size();) {
        const std::uint16_t layer = placed[first].layer;
        painter.setPen(QPen(shapeColours_[layer], 1));
        std::size_t i = first;
        for (; i < placed.size() && placed[i].layer == layer; ++i) {
            const QPointF at = placed[i].at;
            const double x = at.x(), y = at.y();
            switch (placed[i].symbol) {
            case DrawingSymbol::Circle: painter.drawEllipse(at, r, r); break;
            case DrawingSymbol::Cross:
                strokes.insert(strokes.end(), {QLineF(x - r, y, x + r, y), QLineF(x, y - r, x, y + r)});
                break;
            case DrawingSymbol::Square:
                strokes.insert(strokes.end(), {QLineF(x - r, y - r, x + r, y - r), QLineF(x + r, y - r, x + r, y + r),
                                               QLineF(x + r, y + r, x - r, y + r), QLineF(x - r, y + r, x - r, y - r)});
                break;
            case DrawingSymbol::Triangle:
                strokes.insert(strokes.end(), {QLineF(x, y - r, x - halfBase, y + r / 2),
                                               QLineF(x - halfBase, y + r / 2, x + halfBase, y + r / 2),
                                               QLineF(x + halfBase, y + r / 2, x, y - r)});
                break;
            }
        }
        if (!strokes.empty()) {
            painter.drawLines(strokes.data(), static_cast<int>(strokes.size()));
            strokes.clear();
        }
        first = i;
    }
}

void PreviewView::renderLines(QPainter& painter, const Frame& frame, QSize size) const
{
    if (size.isEmpty())
        return;
    const double left = frame.topLeft.x(), top = frame.topLeft.y();
    const double right = frame.bottomRight.x(), bottom = frame.bottomRight.y();
    std::vector<std::uint32_t> inView;
    std::int64_t steps = 0;
    for (std::uint32_t i = 0; i < pieces_.size(); ++i) {
        const Extent& e = pieces_[i].extent;
        if (e.right >= left && e.left <= right && e.top >= bottom && e.bottom <= top) {
            inView.push_back(i);
            steps += pieces_[i].steps;
        }
    }
    if (inView.empty())
        return;
    // Many segments go into a picture of their own, pixel by pixel, as the
    // markers' density does; few are drawn smooth.
    std::optional<LinePicture> picture;
    if (steps > MaxLineSegments)
        picture.emplace(size);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A pixel beyond the view, so that no cut end shows.
    const QRectF area(-2, -2, size.width() + 4, size.height() + 4);
    const double halfW = width() / 2.0, halfH = height() / 2.0;
    const auto screen = [&](const DrawingPoint& p) {
        return QPointF((p.x - centerX_) * scale_ + halfW, halfH - (p.y - centerY_) * scale_);
    };
    std::vector<QLineF> segments;
    const std::vector<DrawingLine>& lines = drawing_->lines;
    for (std::size_t first = 0; first < inView.size();) {
        const std::uint16_t layer = lines[pieces_[inView[first]].line].layer;
        std::size_t i = first;
        for (; i < inView.size() && lines[pieces_[inView[i]].line].layer == layer; ++i) {
            const LinePiece& piece = pieces_[inView[i]];
            const DrawingLine& line = lines[piece.line];
            const DrawingPoint* vertices = drawing_->vertices.data() + line.start;
            QPointF from = screen(vertices[piece.first]);
            const std::uint32_t last = piece.first + piece.steps;
            for (std::uint32_t k = piece.first + 1; k <= last; ++k) {
                const QPointF to = screen(vertices[k % line.count]);
                // Steps within a pixel join the next: a crowded line costs
                // what it covers, not its vertices.
                if (k < last && std::abs(to.x() - from.x()) < 0.5 && std::abs(to.y() - from.y()) < 0.5)
                    continue;
                QPointF a = from, b = to;
                if (clipToArea(a, b, area))
                    segments.emplace_back(a, b);
                from = to;
            }
        }
        if (picture) {
            picture->draw(segments, shapeColours_[layer]);
        } else if (!segments.empty()) {
            painter.setPen(QPen(shapeColours_[layer], 1));
            painter.drawLines(segments.data(), static_cast<int>(segments.size()));
        }
        segments.clear();
        first = i;
    }
    if (picture)
        painter.drawImage(0, 0, picture->image());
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

void PreviewView::renderTexts(QPainter& painter, const Frame& frame, QSize size) const
{
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    int fontSize = -1;
    forEachLabel(frame, size, [&](const Label& label, const QFont& font) {
        if (font.pixelSize() != fontSize) {
            fontSize = font.pixelSize();
            painter.setFont(font);
        }
        const DrawingText& t = drawing_->texts[label.text];
        painter.setPen(layerColours_[t.layer]);
        painter.drawText(label.baseline, shown(drawing_->text(t)));
    });
}

std::vector<PreviewView::Label> PreviewView::labels(QSize size) const
{
    std::vector<Label> result;
    forEachLabel(frame(size), size, [&](const Label& label, const QFont& font) {
        const QFontMetricsF metrics(font);
        const QString text = shown(drawing_->text(drawing_->texts[label.text]));
        Label boxed = label;
        boxed.box = QRectF(label.baseline.x(), label.baseline.y() - metrics.ascent(), metrics.horizontalAdvance(text),
                           metrics.ascent() + metrics.descent());
        result.push_back(boxed);
    });
    return result;
}

template <typename Visit> void PreviewView::forEachLabel(const Frame& frame, QSize size, Visit visit) const
{
    if (layerTexts_.empty())
        return;
    if (frame.readable)
        forEachReadableLabel(frame, size, visit);
    else
        forEachTrueSizeLabel(frame, visit);
}

template <typename Fonts, typename Visit>
void PreviewView::forEachTrueSizeText(std::uint32_t point, bool othersOnly, Fonts& fonts, Visit& visit) const
{
    for (std::size_t layer = 0; layer < layerTexts_.size(); ++layer) {
        if (othersOnly && (layer == nameLayer_ || layer == elevationLayer_ || layer == codeLayer_))
            continue;
        const std::uint32_t t = textOf(point, layer);
        if (t == NoText)
            continue;
        const Label label = trueSizeLabel(point, t);
        if (label.capPixels >= MinTextPixels)
            visit(label, fonts(label.capPixels, false).font);
    }
}

template <typename Visit> void PreviewView::forEachTrueSizeLabel(const Frame& frame, Visit visit) const
{
    // Texts at their true size, from the left end of their base line.
    if (tallestText_ * scale_ < MinTextPixels)
        return;
    const PointGrid::Cells near = grid_.cellsOver(frame.topLeft.x() - textReach_, frame.bottomRight.y() - textReach_,
                                                  frame.bottomRight.x() + textReach_, frame.topLeft.y() + textReach_);
    if (grid_.countIn(near) * static_cast<std::int64_t>(layerTexts_.size()) > MaxTexts)
        return;
    LabelFonts fonts(font());
    grid_.forEachPointIn(near,
                         [&](const DrawingPoint&, std::uint32_t i) { forEachTrueSizeText(i, false, fonts, visit); });
}

template <typename Visit> void PreviewView::forEachReadableLabel(const Frame& frame, QSize size, Visit visit) const
{
    LabelFonts fonts(font());
    const double markerPixels = std::max(drawing_->markerRadius * scale_, ReadableMarkerPixels);
    // How far a point's labels may reach into the view from outside it, in
    // pixels: from the left along its longest text (a byte at most a wide
    // letter), from elsewhere by a stack of three lines; and wherever the
    // drawing's own texts reach.
    const auto sized = fonts(std::max(ReadableTextPixels, tallestText_ * scale_), true);
    const double along =
        std::max(textReach_ * scale_,
                 markerPixels + LabelGap + 1.2 * sized.font.pixelSize() * static_cast<double>(longestText_));
    const double across = std::max(textReach_ * scale_, markerPixels + 3 * (sized.ascent + sized.descent + LabelGap));
    const double w = size.width();
    const double h = size.height();
    const PointGrid::Cells near =
        grid_.cellsOver(frame.topLeft.x() - along / scale_, frame.bottomRight.y() - across / scale_,
                        frame.bottomRight.x() + across / scale_, frame.topLeft.y() + across / scale_);
    grid_.forEachPointIn(near, [&](const DrawingPoint& p, std::uint32_t i) {
        const QPointF at = toScreen(p.x, p.y);
        if (at.x() < -along || at.x() > w + across || at.y() < -across || at.y() > h + across)
            return;
        const std::uint32_t own[] = {textOf(i, nameLayer_), textOf(i, elevationLayer_), textOf(i, codeLayer_)};
        bool small = false;
        for (const std::uint32_t t : own)
            small = small || (t != NoText && drawing_->texts[t].height * scale_ < ReadableTextPixels);
        if (small) {
            // Beside the marker: the name above its level, the elevation
            // below it and the code below that, none over another. One text
            // too small moves all three, each at least readable, so one kept
            // in its drawn place never lands on the others.
            const double left = at.x() + markerPixels + LabelGap;
            double below = at.y() + LabelGap / 2;
            for (std::size_t k = 0; k < std::size(own); ++k) {
                if (own[k] == NoText)
                    continue;
                const double pixels = std::max(drawing_->texts[own[k]].height * scale_, ReadableTextPixels);
                const auto f = fonts(pixels, true);
                double baseline;
                if (k == 0) {
                    baseline = at.y() - LabelGap / 2 - f.descent;
                } else {
                    baseline = below + f.ascent;
                    below = baseline + f.descent + LabelGap;
                }
                visit(Label{i, own[k], QPointF(left, baseline), pixels, {}}, f.font);
            }
        } else {
            for (const std::uint32_t t : own) {
                if (t == NoText)
                    continue;
                const Label label = trueSizeLabel(i, t);
                visit(label, fonts(label.capPixels, false).font);
            }
        }
        // Texts of other layers have no place beside the marker.
        forEachTrueSizeText(i, true, fonts, visit);
    });
}

PreviewView::Label PreviewView::trueSizeLabel(std::uint32_t point, std::uint32_t text) const
{
    const DrawingText& t = drawing_->texts[text];
    return Label{point, text, toScreen(t.x, t.y), t.height * scale_, {}};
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
    const auto shownText = [&](std::size_t layer) {
        const std::uint32_t t = textOf(static_cast<std::uint32_t>(i), layer);
        return t == NoText ? QString() : shown(drawing_->text(drawing_->texts[t]));
    };
    text += QStringLiteral("   пункт %1, отметка %2").arg(shownText(nameLayer_), shownText(elevationLayer_));
    if (textOf(static_cast<std::uint32_t>(i), codeLayer_) != NoText)
        text += QStringLiteral(", код %1").arg(shownText(codeLayer_));
    return text;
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
