#include "app_root.h"
#include "bar_log.h"
#include "common/message_bar_host.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "common/screen.h"
#include "common/theme.h"
#include "components/flash_message.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using Kind = MessageBarHost::Kind;

namespace {
class PlainScreen final : public Screen {
public:
    explicit PlainScreen(const QString& name) { setObjectName(name); }
};
} // namespace

class TestFlashMessage final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyTestTheme(); }

    void init() {
        // Long enough never to run out during a test that does not wait for it.
        MessageBarHost::setDurations({std::chrono::minutes(5), std::chrono::minutes(5), std::chrono::minutes(5)});
        m_root = makeShownRoot(RootWindow::Exposed);
        QVERIFY(m_root);
        m_screen = m_root->app()->navigator()->topScreen();
        m_host = m_root->app()->messageBarHost();
        m_log = std::make_unique<BarLog>(m_host);
    }

    void cleanup() {
        m_log.reset();
        m_root.reset();
        MessageBarHost::setDurations({});
    }

    void barsShowOneAtATimeInRequestOrder() {
        FlashMessage::showSnackBarError(m_screen, u"first"_s);
        FlashMessage::showSnackBarInfinite(m_screen, u"second"_s);
        FlashMessage::showSnackBarPlain(m_screen, u"third"_s);
        QCOMPARE(m_host->currentKind(), Kind::Error);
        QCOMPARE(m_host->currentText(), u"first"_s);
        QCOMPARE(m_host->waitingCount(), 2);

        FlashMessage::closeSnackBar(m_screen);
        QCOMPARE(m_host->currentKind(), Kind::Busy);
        QCOMPARE(m_host->currentText(), u"second"_s);
        FlashMessage::closeSnackBar(m_screen);
        QCOMPARE(m_host->currentKind(), Kind::Plain);
        FlashMessage::closeSnackBar(m_screen);
        QVERIFY(!m_host->isShowingBar());
        QVERIFY(!m_host->isVisible());
        QCOMPARE(m_log->entries(), (QStringList{u"Error: first"_s, u"closed"_s, u"Busy: second"_s, u"closed"_s,
                                                u"Plain: third"_s, u"closed"_s}));
    }

    void closeWithoutBarDoesNothing() {
        FlashMessage::closeSnackBar(m_screen);
        QVERIFY(!m_host->isShowingBar());
        QVERIFY(m_log->entries().isEmpty());
        // A bar asked for afterwards shows at once.
        FlashMessage::showSnackBarError(m_screen, u"after"_s);
        QCOMPARE(m_host->currentText(), u"after"_s);
    }

    void closeFirstShowsTheNextBarAtOnce() {
        FlashMessage::showSnackBarInfinite(m_screen, u"Analyzing files ..."_s);
        FlashMessage::closeSnackBar(m_screen);
        FlashMessage::showSnackBarError(m_screen, u"No files found on the origin folder"_s);
        QCOMPARE(m_host->currentKind(), Kind::Error);
        QCOMPARE(m_host->waitingCount(), 0);
    }

    void busyNoticeTimesOutBeforeTheWaitingBarShows() {
        MessageBarHost::setDurations(
            {std::chrono::minutes(5), std::chrono::milliseconds(150), std::chrono::minutes(5)});
        FlashMessage::showSnackBarInfinite(m_screen, u"busy"_s);
        FlashMessage::showSnackBarError(m_screen, u"waiting"_s);
        QCOMPARE(m_host->currentKind(), Kind::Busy);
        QTRY_COMPARE(m_host->currentKind(), Kind::Error);
        QCOMPARE(m_log->entries(), (QStringList{u"Busy: busy"_s, u"closed"_s, u"Error: waiting"_s}));
    }

    void errorAndPlainBarsTimeOut() {
        MessageBarHost::setDurations(
            {std::chrono::milliseconds(100), std::chrono::minutes(5), std::chrono::milliseconds(100)});
        FlashMessage::showSnackBarError(m_screen, u"error"_s);
        FlashMessage::showSnackBarPlain(m_screen, u"plain"_s);
        QTRY_VERIFY(!m_host->isShowingBar());
        QCOMPARE(m_log->entries(), (QStringList{u"Error: error"_s, u"closed"_s, u"Plain: plain"_s, u"closed"_s}));
    }

    void errorBarLook() {
        FlashMessage::showSnackBarError(m_screen, u"Something went wrong"_s);
        QWidget* bar = m_host->currentBar();
        QVERIFY(bar);
        QCOMPARE(bar->objectName(), u"messageBarError"_s);
        QTRY_VERIFY(bar->isVisible());
        auto* text = bar->findChild<QLabel*>(u"messageBarText"_s);
        QCOMPARE(text->text(), u"Something went wrong"_s);
        QVERIFY(text->wordWrap());
        QCOMPARE(QFontInfo(text->font()).pixelSize(), 18);
        QCOMPARE(text->palette().color(QPalette::WindowText), QColor(Qt::white));
        // An alert to a screen reader, named by its text.
        QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(bar);
        QCOMPARE(alert->role(), QAccessible::AlertMessage);
        QCOMPARE(alert->text(QAccessible::Name), u"Something went wrong"_s);

        // At the bottom of the window, full width, red.
        const QRect area(m_host->mapTo(m_root.get(), QPoint(0, 0)), m_host->size());
        QCOMPARE(area.bottom(), m_root->height() - 1);
        QCOMPARE(area.width(), m_root->width());
        QVERIFY(area.height() < m_root->height() / 4);
        QCOMPARE(bar->grab().toImage().pixelColor(2, 2), AppTheme::error());
        // One line of text: the bar is no taller than the line and its margins.
        QVERIFY2(area.height() <= 14 + QFontMetrics(text->font()).lineSpacing() + 14 + 4,
                 qPrintable(QString::number(area.height())));
    }

    void longErrorWrapsAndShowsWhole() {
        const QString text = u"Please select a valid folder either from internal or external storage. "_s.repeated(4);
        FlashMessage::showSnackBarError(m_screen, text);
        QWidget* bar = m_host->currentBar();
        QTRY_VERIFY(bar->isVisible());
        auto* label = bar->findChild<QLabel*>(u"messageBarText"_s);
        const int lineSpacing = QFontMetrics(label->font()).lineSpacing();
        QVERIFY(label->height() >= 3 * lineSpacing);
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        QCOMPARE(m_host->mapTo(m_root.get(), QPoint(0, m_host->height() - 1)).y(), m_root->height() - 1);
    }

    void busyNoticeCoversTheWindowAndFollowsItsSize() {
        FlashMessage::showSnackBarInfinite(m_screen, u"Analyzing files ..."_s);
        QWidget* bar = m_host->currentBar();
        QCOMPARE(bar->objectName(), u"messageBarBusy"_s);
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(m_host->geometry(), m_root->app()->rect());
        auto* box = bar->findChild<QWidget*>(u"messageBarBusyBox"_s);
        QTRY_VERIFY(box->height() >= 144);
        auto* text = bar->findChild<QLabel*>(u"messageBarText"_s);
        QCOMPARE(QFontInfo(text->font()).pixelSize(), 24);
        // See-through outside the box: the screen below shows.
        const QImage picture = m_root->grab().toImage();
        QCOMPARE(picture.pixelColor(m_root->width() / 2, 80), AppTheme::background());
        QCOMPARE(picture.pixelColor(m_root->width() / 2, box->mapTo(m_root.get(), QPoint(0, 3)).y()),
                 AppTheme::stepBlue());

        m_root->resize(1280, 1000);
        QTRY_COMPARE(m_host->geometry(), m_root->app()->rect());
        QTRY_VERIFY(box->height() >= 200);
    }

    void barStaysAcrossPushAndPop() {
        Navigator* navigator = m_root->app()->navigator();
        FlashMessage::showSnackBarError(m_screen, u"still here"_s);
        QWidget* bar = m_host->currentBar();
        navigator->push(new PlainScreen(u"second"_s));
        QCOMPARE(navigator->depth(), 2);
        QCOMPARE(m_host->currentBar(), bar);
        QTRY_VERIFY(bar->isVisible());
        // Nothing of the new screen lies above the bar.
        const QPoint insideBar = bar->mapTo(m_root.get(), bar->rect().center());
        QWidget* hit = m_root->childAt(insideBar);
        QVERIFY(hit == bar || bar->isAncestorOf(hit));

        navigator->pop();
        QCOMPARE(m_host->currentBar(), bar);
        QVERIFY(bar->isVisible());
        QCOMPARE(m_root->childAt(insideBar) == bar || bar->isAncestorOf(m_root->childAt(insideBar)), true);
    }

    void barsGoWithARestart() {
        FlashMessage::showSnackBarError(m_screen, u"old"_s);
        restartFromRoot(m_screen);
        QVERIFY(!m_root->app()->messageBarHost()->isShowingBar());
    }

    void widgetOutsideTheInterfaceShowsNothing() {
        QWidget stray;
        QTest::ignoreMessage(QtWarningMsg,
                             "FlashMessage: the widget is not inside the interface; no message bar shown");
        FlashMessage::showSnackBarError(&stray, u"nowhere"_s);
        QVERIFY(!m_host->isShowingBar());
    }

private:
    std::unique_ptr<RestartableRoot> m_root;
    Screen* m_screen = nullptr;
    MessageBarHost* m_host = nullptr;
    std::unique_ptr<BarLog> m_log;
};

QTEST_MAIN(TestFlashMessage)
#include "test_flash_message.moc"
