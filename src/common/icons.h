#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>

class QLabel;
class QWidget;

// Glyphs of the Material Icons font, by codepoint.
namespace MaterialIcon {
inline constexpr char16_t settings = 0xe8b8;
inline constexpr char16_t arrowBack = 0xe5c4;
inline constexpr char16_t home = 0xe88a;
inline constexpr char16_t folderOpen = 0xe2c8;
inline constexpr char16_t folder = 0xe2c7;
inline constexpr char16_t folderUpload = 0xe9a3; // drive_folder_upload
inline constexpr char16_t fileMove = 0xe675;     // drive_file_move
inline constexpr char16_t image = 0xe3f4;
inline constexpr char16_t movie = 0xe02c;
inline constexpr char16_t videocam = 0xe04b;
inline constexpr char16_t insertDriveFile = 0xe24d;
inline constexpr char16_t subdirectoryArrowRight = 0xe5da;
inline constexpr char16_t copy = 0xe14d; // content_copy
inline constexpr char16_t move = 0xe675; // drive_file_move
inline constexpr char16_t checkCircle = 0xe86c;
inline constexpr char16_t warning = 0xe002;
inline constexpr char16_t visibility = 0xe8f4;
inline constexpr char16_t error = 0xe000;
inline constexpr char16_t info = 0xe88e;
inline constexpr char16_t close = 0xe5cd;
inline constexpr char16_t undo = 0xe166;
} // namespace MaterialIcon

// The Material Icons font, embedded in the program, and pictures of its glyphs.
class MaterialIcons final {
public:
    // Adds the embedded font to the font database; later calls do nothing. False when the font could not be
    // loaded (the glyphs then draw as empty boxes).
    static bool registerFont();

    // The icon font at `pixelSize`; registers the font when needed.
    static QFont font(int pixelSize);
    // The glyph as text, for labels drawn in font().
    static QString text(char16_t glyph) { return QString(QChar(glyph)); }

    // The glyph drawn at `size` × `size` logical pixels in `color`, for a screen of `devicePixelRatio`.
    static QPixmap pixmap(char16_t glyph, int size, const QColor& color, qreal devicePixelRatio = 1.0);
    // An icon of the glyph, with a greyed form for the disabled state.
    static QIcon icon(char16_t glyph, const QColor& color, int size = 24);
    // A label that shows the glyph; it follows the font so it stays sharp on any screen.
    static QLabel* label(char16_t glyph, int size, const QColor& color, QWidget* parent = nullptr);
};
