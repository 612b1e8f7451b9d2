/*
 * Exercises the next-step button, the container padding and the numbered step inside a shown root
 * window. The root is rebuilt for each test by init(), which pushes an empty HostScreen on its
 * navigator, and is dropped by cleanup(). A test puts its widget into that screen through place()
 * or setContent(), then reads text, geometry or painted pixels. Showing and resizing take effect
 * through the event loop, so the tests poll with the QTRY_ macros before relying on such values.
 */
#include "app_root.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "common/screen.h"
#include "common/theme.h"
#include "components/my_container_padding.h"
#include "components/my_step.h"
#include "components/next_step.h"
#include "language_texts.h"
#include "localization/app_localizations.h"
#include "model/locale_model.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// A screen that shows whatever the test puts into it.
class HostScreen final : public Screen {
public:
    HostScreen() { setObjectName(u"host"_s); }
    // The alignment keeps the widget at its own preferred size and the stretch below takes the
    // spare height. Without them the layout would stretch the widget over the page, and the button
    // widths in nextStepLook() would measure the window.
    void place(QWidget* widget) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget, 0, Qt::AlignLeft | Qt::AlignTop);
        layout->addStretch(1);
        setContent(page);
    }
};
} // namespace

class TestSharedControls final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyTestTheme(); }

    void init() {
        m_root = makeShownRoot(RootWindow::Exposed);
        QVERIFY(m_root);
        m_screen = new HostScreen;
        m_root->app()->navigator()->push(m_screen);
    }

    void cleanup() { m_root.reset(); }

    void nextStepLabel_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("defaultLabel");
        QTest::addColumn<QString>("startLabel");
        QTest::newRow("English") << u"en"_s << u"Continue"_s << u"Start"_s;
        // English is spelled out in its row, while these rows take their expected labels from the
        // catalogue, so a reworded translation needs no change here.
        for (const QString& language : {u"es"_s, u"ca"_s}) {
            const AppLocalizations& texts = textsIn(language);
            QTest::newRow(qPrintable(QLocale::languageToString(QLocale(language).language())))
                << language << texts.globalContinue() << texts.pageHomeStart();
        }
    }

    // Default label, a fixed label and a catalogue label, each built in English and then switched.
    void nextStepLabel() {
        QFETCH(QString, language);
        QFETCH(QString, defaultLabel);
        QFETCH(QString, startLabel);

        // Starting from English makes the later switch a real change for Spanish and Catalan; the
        // English row sets the same language again and must keep its labels.
        m_root->app()->localeModel().set(QLocale(u"en"_s));
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        QPushButton* byDefault = myNextStep(m_screen, [] {});
        QPushButton* fixed = myNextStep(
            m_screen, [] {}, u"Go on"_s);
        QPushButton* fromCatalogue = myNextStep(
            m_screen, [] {}, &AppLocalizations::pageHomeStart);
        layout->addWidget(byDefault);
        layout->addWidget(fixed);
        layout->addWidget(fromCatalogue);
        m_screen->place(column);
        QCOMPARE(byDefault->text(), u"Continue"_s);
        QCOMPARE(fromCatalogue->text(), u"Start"_s);

        // The labels are compared without polling, so set() has to update them before it returns.
        m_root->app()->localeModel().set(QLocale(language));
        QCOMPARE(byDefault->text(), defaultLabel);
        QCOMPARE(fixed->text(), u"Go on"_s);
        QCOMPARE(fromCatalogue->text(), startLabel);
    }

    // Made before its screen is in the interface, the button takes its label once the screen is pushed.
    void nextStepLabelledWhenPushed() {
        m_root->app()->localeModel().set(QLocale(u"es"_s));
        auto* later = new HostScreen;
        QPushButton* button = myNextStep(later, [] {});
        later->place(button);
        QVERIFY(button->text().isEmpty());
        m_root->app()->navigator()->push(later);
        QCOMPARE(button->text(), textsIn(u"es"_s).globalContinue());
    }

    void nextStepWithoutActionIsDisabled() {
        QPushButton* button = myNextStep(m_screen, {});
        m_screen->place(button);
        QTRY_VERIFY(button->isVisible());
        QVERIFY(!button->isEnabled());
        // Neither the mouse nor the space bar may have an effect: the button stays disabled and
        // the same screen stays on top.
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY(!button->isEnabled());
        QCOMPARE(m_root->app()->navigator()->topScreen(), m_screen);
    }

    void nextStepRunsItsActionOncePerPress() {
        int presses = 0;
        QPushButton* button = myNextStep(m_screen, [&presses] { ++presses; });
        m_screen->place(button);
        QTRY_VERIFY(button->isVisible());
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(presses, 1);
        // The second click shows that the first one did not use the button up.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(presses, 2);
    }

    void nextStepLook() {
        QPushButton* button = myNextStep(
            m_screen, [] {}, u"Go"_s);
        m_screen->place(button);
        QTRY_VERIFY(button->isVisible());
        QTRY_COMPARE(button->property("horizontalPadding").toInt(), 128);
        QVERIFY(button->width() >= 250);
        QVERIFY(button->height() >= 65);
        QCOMPARE(QFontInfo(button->font()).pixelSize(), 24);
        // A short label still gets the whole padding on both sides.
        QTRY_VERIFY(button->width() >= QFontMetrics(button->font()).horizontalAdvance(u"Go"_s) + 2 * 128);

        // Padding must drop from 128 to 80 a side. The width then lies between text + 160 and text
        // + 256, but still not under the floor of 250.
        m_root->resize(800, 600);
        QTRY_COMPARE(button->property("horizontalPadding").toInt(), 80);
        QTRY_VERIFY(button->width() >= QFontMetrics(button->font()).horizontalAdvance(u"Go"_s) + 2 * 80);
        QTRY_VERIFY(button->width() < QFontMetrics(button->font()).horizontalAdvance(u"Go"_s) + 2 * 128);
        QVERIFY(button->width() >= 250);
    }

    // The margins fit 5% of the window's width and 3% of its height: 1280 x 720 gives 64 and 21.6,
    // rounded to 22.
    void containerPaddingFollowsTheWindow_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QMargins>("expected");
        QTest::newRow("1280 x 720") << QSize(1280, 720) << QMargins(64, 22, 64, 22);
        QTest::newRow("1000 x 600") << QSize(1000, 600) << QMargins(50, 18, 50, 18);
        QTest::newRow("1920 x 1000") << QSize(1920, 1000) << QMargins(96, 30, 96, 30);
    }

    void containerPaddingFollowsTheWindow() {
        QFETCH(QSize, window);
        QFETCH(QMargins, expected);
        auto* content = new QWidget;
        content->setMinimumSize(10, 10);
        QWidget* padded = myContainerPadding(content, m_screen);
        m_screen->setContent(padded);
        m_root->resize(window);
        QTRY_COMPARE(m_root->size(), window);
        QTRY_COMPARE(content->geometry().topLeft(), QPoint(expected.left(), expected.top()));
        // QRect::right() is the last column inside the rectangle, hence the extra 1. Content from
        // 64 with width 1152 ends at 1215, and 1280 - 1215 - 1 leaves 64.
        QTRY_COMPARE(padded->width() - content->geometry().right() - 1, expected.right());
        QTRY_COMPARE(padded->height() - content->geometry().bottom() - 1, expected.bottom());
    }

    void stepShowsNumberAndLabel() {
        auto* step = new MyStep(3, u"Select type of organization"_s);
        m_screen->place(step);
        QTRY_VERIFY(step->isVisible());
        QCOMPARE(step->number(), 3);
        QCOMPARE(step->label(), u"Select type of organization"_s);
        auto* label = step->findChild<QLabel*>(u"stepLabel"_s);
        QVERIFY(label);
        QCOMPARE(label->text(), u"Select type of organization"_s);
        QVERIFY(label->wordWrap());
        QCOMPARE(QFontInfo(label->font()).pixelSize(), 23);

        // The circle: blue, holding the number in white, with the label 10 to its right.
        auto* circle = step->findChild<QWidget*>(u"stepNumber"_s);
        QVERIFY(circle);
        QCOMPARE(circle->accessibleName(), u"3"_s);
        QCOMPARE(circle->width(), circle->height());
        QCOMPARE(label->geometry().left() - circle->geometry().right() - 1, 10);
        const QImage picture = circle->grab().toImage();
        // Taken from the image, not the widget, because on a scaled display the grabbed picture
        // has more pixels than the widget has units.
        const int side = picture.width();
        // Both points avoid the digit in the middle: one is just under the top edge, the other a
        // fifth of the way in from the left.
        QCOMPARE(picture.pixelColor(side / 2, 4), AppTheme::stepBlue());
        QCOMPARE(picture.pixelColor(side / 5, side / 2), AppTheme::stepBlue());
        // Only pure white counts; smoothed edge pixels blended with blue do not.
        int whitePixels = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < side; ++x)
                whitePixels += picture.pixelColor(x, y) == QColor(Qt::white) ? 1 : 0;
        }
        QVERIFY(whitePixels > 20);

        step->setLabel(u"Select copy or move"_s);
        QCOMPARE(step->label(), u"Select copy or move"_s);
    }

    void stepLabelWraps() {
        const QString longLabel = u"Select the type of organization "_s.repeated(8);
        auto* step = new MyStep(1, longLabel);
        // place() would otherwise leave the step at its preferred width, and the number of lines
        // would depend on that.
        step->setFixedWidth(400);
        m_screen->place(step);
        QTRY_VERIFY(step->isVisible());
        auto* label = step->findChild<QLabel*>(u"stepLabel"_s);
        QTRY_VERIFY(label->height() > 3 * QFontMetrics(label->font()).height());
        QVERIFY(label->geometry().right() < step->width());
    }

private:
    std::unique_ptr<RestartableRoot> m_root;
    // Replaced by each init() and not deleted by this class.
    HostScreen* m_screen = nullptr;
};

QTEST_MAIN(TestSharedControls)
#include "test_shared_controls.moc"
