#pragma once

// Legibility of what the interface draws, measured as WCAG 2.x measures it: the relative luminance of sRGB
// colours and the contrast ratio between two of them, from 1 (the same) to 21 (black on white).

#include <QColor>
#include <QRect>
#include <QString>

class QImage;

double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& a, const QColor& b);

// What an area of a rendered image shows: its background (the colour most of its pixels have) and its ink
// (the pixel farthest from the background in luminance, the core of a text's strokes; the background itself
// when the area is one colour).
struct DrawnColours {
    QColor background;
    QColor ink;

    double contrast() const { return contrastRatio(background, ink); }
    // "ink #ffffff on #3f51b5 (contrast 6.9)", for failure messages.
    QString describe() const;
};

DrawnColours drawnColours(const QImage& image, const QRect& area);

// WCAG AA for text of regular size.
inline constexpr double leastTextContrast = 4.5;
