#include "contrast.h"

#include <QHash>
#include <QImage>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
double linearChannel(int value) {
    const double channel = value / 255.0;
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
} // namespace

double relativeLuminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.red()) + 0.7152 * linearChannel(rgb.green()) + 0.0722 * linearChannel(rgb.blue());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString DrawnColours::describe() const {
    return u"ink %1 on %2 (contrast %3)"_s.arg(ink.name(), background.name()).arg(contrast(), 0, 'f', 2);
}

DrawnColours drawnColours(const QImage& image, const QRect& area) {
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area & pixels.rect();
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[pixels.pixel(x, y)];
    }
    DrawnColours result;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            result.background = QColor::fromRgb(it.key());
        }
    }
    result.ink = result.background;
    const double backgroundLuminance = relativeLuminance(result.background);
    double farthest = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double distance = std::abs(relativeLuminance(QColor::fromRgb(it.key())) - backgroundLuminance);
        if (distance > farthest) {
            farthest = distance;
            result.ink = QColor::fromRgb(it.key());
        }
    }
    return result;
}
