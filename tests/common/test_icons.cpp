#include "common/icons.h"

#include <QApplication>
#include <QFontDatabase>
#include <QRawFont>
#include <QTest>

using namespace Qt::StringLiterals;

class TestIcons final : public QObject {
    Q_OBJECT

private slots:
    void fontIsEmbedded() {
        QVERIFY(MaterialIcons::registerFont());
        QVERIFY(MaterialIcons::registerFont());
        QCOMPARE(QFontInfo(MaterialIcons::font(24)).family(), u"Material Icons"_s);
    }

    void glyphs_data() {
        QTest::addColumn<int>("glyph");
        const QList<std::pair<const char*, char16_t>> glyphs{
            {"settings", MaterialIcon::settings},
            {"arrow_back", MaterialIcon::arrowBack},
            {"home", MaterialIcon::home},
            {"folder_open", MaterialIcon::folderOpen},
            {"drive_folder_upload", MaterialIcon::folderUpload},
            {"drive_file_move", MaterialIcon::fileMove},
            {"image", MaterialIcon::image},
            {"movie", MaterialIcon::movie},
            {"videocam", MaterialIcon::videocam},
            {"insert_drive_file", MaterialIcon::insertDriveFile},
            {"subdirectory_arrow_right", MaterialIcon::subdirectoryArrowRight},
            {"content_copy", MaterialIcon::copy},
            {"check_circle", MaterialIcon::checkCircle},
            {"warning", MaterialIcon::warning},
            {"visibility", MaterialIcon::visibility},
            {"error", MaterialIcon::error},
            {"info", MaterialIcon::info},
        };
        for (const auto& [name, glyph] : glyphs)
            QTest::newRow(name) << int(glyph);
    }

    // Each glyph exists in the font and draws something in the asked colour.
    void glyphs() {
        QFETCH(int, glyph);
        const QRawFont raw = QRawFont::fromFont(MaterialIcons::font(48));
        QVERIFY(raw.supportsCharacter(char32_t(glyph)));

        const QImage picture = MaterialIcons::pixmap(char16_t(glyph), 48, Qt::red).toImage();
        QCOMPARE(picture.size(), QSize(48, 48));
        int inked = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                if (pixel.alpha() > 200) {
                    QCOMPARE(pixel.red(), 255);
                    QCOMPARE(pixel.green(), 0);
                    ++inked;
                }
            }
        }
        QVERIFY2(inked > 48 * 48 / 20, qPrintable(u"only %1 pixels drawn"_s.arg(inked)));
        QVERIFY(inked < 48 * 48 * 9 / 10);
    }

    void iconHasADisabledForm() {
        const QIcon icon = MaterialIcons::icon(MaterialIcon::settings, Qt::white);
        const QImage normal = icon.pixmap(24, 24, QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(24, 24, QIcon::Disabled).toImage();
        QVERIFY(normal != disabled);
    }
};

QTEST_MAIN(TestIcons)
#include "test_icons.moc"
