#include "app_root.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "common/screen.h"
#include "common/title_bar.h"
#include "localization/app_localizations.h"
#include "model/locale_model.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// A screen with a text field (state that must survive) that may refuse going back.
class FieldScreen final : public Screen {
public:
    explicit FieldScreen(const QString& name, bool acceptsBack = true)
        : m_acceptsBack(acceptsBack) {
        setObjectName(name);
        field = new QLineEdit;
        field->setObjectName(u"field"_s);
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(field);
        layout->addStretch(1);
        setContent(page);
    }
    bool acceptsBackRequest() const override { return m_acceptsBack; }

    QLineEdit* field;
    int retranslations = 0;

protected:
    void retranslate() override {
        ++retranslations;
        setTitle(AppLocalizations::of(this).pageSelectFilesTitle());
    }

private:
    bool m_acceptsBack;
};
} // namespace

class TestNavigator final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyTestTheme(); }

    void init() {
        m_root = makeShownRoot(RootWindow::Active);
        QVERIFY(m_root);
        m_navigator = m_root->app()->navigator();
        m_root->app()->localeModel().set(QLocale(u"en"_s));
    }

    void cleanup() { m_root.reset(); }

    void pushShowsTheScreenAndItsTexts() {
        QCOMPARE(m_navigator->depth(), 1);
        auto* screen = new FieldScreen(u"first"_s);
        QCOMPARE(screen->retranslations, 0);
        m_navigator->push(screen);
        QCOMPARE(m_navigator->depth(), 2);
        QCOMPARE(m_navigator->topScreen(), screen);
        QCOMPARE(m_navigator->currentWidget(), screen);
        QCOMPARE(screen->retranslations, 1);
        QCOMPARE(screen->title(), u"Select files"_s);
        QVERIFY(screen->isInInterface());
        QCOMPARE(Navigator::of(screen->field), m_navigator);
    }

    void screensBeneathKeepTheirState() {
        auto* first = new FieldScreen(u"first"_s);
        m_navigator->push(first);
        QTest::keyClicks(first->field, u"kept"_s);
        auto* second = new FieldScreen(u"second"_s);
        m_navigator->push(second);
        QVERIFY(!first->isVisible());
        QVERIFY(first->isInInterface());

        QPointer<FieldScreen> gone = second;
        QVERIFY(m_navigator->requestBack());
        QCOMPARE(m_navigator->topScreen(), first);
        QCOMPARE(first->field->text(), u"kept"_s);
        QTRY_VERIFY(gone.isNull());
    }

    void backArrowGoesBack() {
        auto* screen = new FieldScreen(u"first"_s);
        m_navigator->push(screen);
        QToolButton* back = screen->titleBar()->backButton();
        QTRY_VERIFY(back->isVisible());
        QCOMPARE(back->accessibleName(), u"Back"_s);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(m_navigator->depth(), 1);
        QVERIFY(!screen->isInInterface());
    }

    void keysGoBack_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
    }

    void keysGoBack() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        auto* screen = new FieldScreen(u"first"_s);
        m_navigator->push(screen);
        QTest::keyClick(m_root.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_navigator->depth(), 1);

        // The bottom screen stays.
        QTest::keyClick(m_root.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_navigator->depth(), 1);
    }

    void refusingScreenStays_data() { keysGoBack_data(); }

    void refusingScreenStays() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        auto* refusing = new FieldScreen(u"refusing"_s, false);
        m_navigator->push(refusing);
        QTest::keyClick(m_root.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_navigator->topScreen(), refusing);
        QVERIFY(!m_navigator->requestBack());
        QCOMPARE(m_navigator->topScreen(), refusing);
        QVERIFY(refusing->isInInterface());

        // The program itself can still pop it.
        m_navigator->pop();
        QCOMPARE(m_navigator->depth(), 1);
    }

    void titleBarActions() {
        auto* screen = new FieldScreen(u"first"_s);
        int clicks = 0;
        QToolButton* action = screen->addTitleAction(u"homeButton"_s, 0xe88a, [&clicks] { ++clicks; });
        Screen::setTitleActionText(action, u"Home"_s);
        screen->setShowsBackArrow(false);
        m_navigator->push(screen);
        QTRY_VERIFY(action->isVisible());
        QVERIFY(!screen->titleBar()->backButton()->isVisible());
        QCOMPARE(action->accessibleName(), u"Home"_s);
        QCOMPARE(action->toolTip(), u"Home"_s);
        QTest::mouseClick(action, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        // The action sits at the right end of the bar.
        QVERIFY(action->geometry().right() > screen->titleBar()->width() - 64);
    }

    void poppedScreenLeavesTheInterface() {
        auto* screen = new FieldScreen(u"first"_s);
        m_navigator->push(screen);
        m_navigator->pop();
        QVERIFY(!screen->isInInterface());
        QVERIFY(!isInInterface(nullptr));
    }

private:
    std::unique_ptr<RestartableRoot> m_root;
    Navigator* m_navigator = nullptr;
};

QTEST_MAIN(TestNavigator)
#include "test_navigator.moc"
