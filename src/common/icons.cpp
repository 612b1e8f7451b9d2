#include "icons.h"

#include "accessible_kind.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
const QString fontResource = u":/fonts/MaterialIcons-Regular.ttf"_s;

QString& loadedFamily() {
    static QString family;
    return family;
}
} // namespace

bool MaterialIcons::registerFont() {
    if (!loadedFamily().isEmpty())
        return true;
    const int id = QFontDatabase::addApplicationFont(fontResource);
    const QStringList families = id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qWarning("Icons: the embedded icon font %s could not be loaded", qUtf8Printable(fontResource));
        return false;
    }
    loadedFamily() = families.first();
    return true;
}

QFont MaterialIcons::font(int pixelSize) {
    registerFont();
    QFont result(loadedFamily());
    result.setPixelSize(pixelSize);
    result.setStyleStrategy(QFont::NoFontMerging);
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

QPixmap MaterialIcons::pixmap(char16_t glyph, int size, const QColor& color, qreal devicePixelRatio) {
    const int side = qMax(1, qRound(size * devicePixelRatio));
    QPixmap result(side, side);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(side));
    painter.setPen(color);
    painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, text(glyph));
    painter.end();
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon MaterialIcons::icon(char16_t glyph, const QColor& color, int size) {
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        result.addPixmap(pixmap(glyph, size, color, ratio), QIcon::Normal);
        QColor faded = color;
        faded.setAlphaF(color.alphaF() * 0.38f);
        result.addPixmap(pixmap(glyph, size, faded, ratio), QIcon::Disabled);
    }
    return result;
}

QLabel* MaterialIcons::label(char16_t glyph, int size, const QColor& color, QWidget* parent) {
    auto* result = new QLabel(parent);
    // A picture to a screen reader, not the private-use character that draws it; said before the text, which
    // may already ask for the label's interface.
    setAccessibleKind(result, AccessibleKind::glyph);
    result->setText(text(glyph));
    result->setFont(font(size));
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, color);
    result->setPalette(palette);
    result->setFixedSize(size, size);
    result->setAlignment(Qt::AlignCenter);
    return result;
}
