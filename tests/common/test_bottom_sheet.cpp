#include "app_root.h"
#include "common/bottom_sheet.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "common/screen.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
class ButtonScreen final : public Screen {
public:
    explicit ButtonScreen(const QString& name) {
        setObjectName(name);
        button = new QPushButton(u"Press"_s);
        button->setObjectName(u"press"_s);
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(button, 0, Qt::AlignTop);
        setContent(page);
        connect(button, &QPushButton::clicked, this, [this] { ++presses; });
    }
    QPushButton* button;
    int presses = 0;
};

QWidget* sheetContent() {
    auto* content = new QLabel(u"Preparing files"_s);
    content->setObjectName(u"sheetText"_s);
    content->setAlignment(Qt::AlignCenter);
    content->setAutoFillBackground(true);
    return content;
}
} // namespace

class TestBottomSheet final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        applyTestTheme();
        BottomSheet::setAnimationDuration(0);
    }

    void init() {
        m_root = makeShownRoot(RootWindow::Active);
        QVERIFY(m_root);
        m_screen = new ButtonScreen(u"sheetScreen"_s);
        m_root->app()->navigator()->push(m_screen);
    }

    void cleanup() { m_root.reset(); }

    void opensOverTheScreenFromTheBottom() {
        BottomSheet* sheet = BottomSheet::open(m_screen->button, sheetContent(), 0.3);
        QVERIFY(sheet);
        QCOMPARE(BottomSheet::openOn(m_screen), sheet);
        QTRY_VERIFY(sheet->content()->isVisible());
        QCOMPARE(sheet->geometry(), m_screen->rect());
        const QRect panel(sheet->content()->mapTo(m_root.get(), QPoint(0, 0)), sheet->content()->size());
        QCOMPARE(panel.height(), 216); // 30 % of 720
        QCOMPARE(panel.bottom(), m_root->height() - 1);
        QCOMPARE(panel.width(), m_root->width());
    }

    void screenBehindTakesNoClicksAndAClickOutsideCloses() {
        BottomSheet* sheet = BottomSheet::open(m_screen, sheetContent(), 0.3);
        QSignalSpy dismissed(sheet, &BottomSheet::dismissed);
        QPointer<BottomSheet> guard = sheet;
        // Clicking where the screen's button is reaches the barrier, not the button.
        const QPoint onButton = m_screen->button->mapTo(m_screen, m_screen->button->rect().center());
        QTest::mouseClick(sheet, Qt::LeftButton, Qt::NoModifier, onButton);
        QCOMPARE(m_screen->presses, 0);
        QCOMPARE(dismissed.size(), 1);
        QTRY_VERIFY(guard.isNull());
        QVERIFY(!BottomSheet::openOn(m_screen));
    }

    void clickInsideKeepsItOpen() {
        BottomSheet* sheet = BottomSheet::open(m_screen, sheetContent(), 0.3);
        QTest::mouseClick(sheet->content(), Qt::LeftButton);
        QCOMPARE(BottomSheet::openOn(m_screen), sheet);
    }

    void downwardDragCloses() {
        BottomSheet* sheet = BottomSheet::open(m_screen, sheetContent(), 0.3);
        QPointer<BottomSheet> guard = sheet;
        const QPoint start(640, m_screen->height() - 150);
        QTest::mousePress(sheet, Qt::LeftButton, Qt::NoModifier, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 120)), sheet->mapToGlobal(start + QPoint(0, 120)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sheet, &move);
        QTest::mouseRelease(sheet, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, 120));
        QTRY_VERIFY(guard.isNull());
    }

    void backRequestClosesTheSheetFirst() {
        BottomSheet::open(m_screen, sheetContent(), 0.3);
        QTest::keyClick(m_root.get(), Qt::Key_Escape);
        QVERIFY(!BottomSheet::openOn(m_screen));
        QCOMPARE(m_root->app()->navigator()->topScreen(), m_screen);
        QVERIFY(m_root->app()->navigator()->requestBack());
        QCOMPARE(m_root->app()->navigator()->depth(), 1);
    }

    void staysUnderAPushedScreen() {
        Navigator* navigator = m_root->app()->navigator();
        BottomSheet* sheet = BottomSheet::open(m_screen, sheetContent(), 0.3);
        auto* next = new ButtonScreen(u"next"_s);
        navigator->push(next);
        QCOMPARE(navigator->topScreen(), next);
        QCOMPARE(BottomSheet::openOn(m_screen), sheet);
        QVERIFY(!BottomSheet::openOn(next));
        QTRY_VERIFY(next->button->isVisible());
        QTest::mouseClick(next->button, Qt::LeftButton);
        QCOMPARE(next->presses, 1);
        QCOMPARE(BottomSheet::openOn(m_screen), sheet);
    }

    void followsTheWindowHeight() {
        BottomSheet* sheet = BottomSheet::open(m_screen, sheetContent(), 0.3);
        m_root->resize(1280, 1000);
        QTRY_COMPARE(sheet->content()->height(), 300);
        QTRY_COMPARE(sheet->content()->mapTo(m_root.get(), QPoint(0, sheet->content()->height() - 1)).y(),
                     m_root->height() - 1);
    }

private:
    std::unique_ptr<RestartableRoot> m_root;
    ButtonScreen* m_screen = nullptr;
};

QTEST_MAIN(TestBottomSheet)
#include "test_bottom_sheet.moc"
