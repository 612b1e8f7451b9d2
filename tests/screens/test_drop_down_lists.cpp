#include "contrast.h"
#include "screens/select_organization.h"
#include "screens/settings.h"
#include "wizard_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QWindow>

using namespace Qt::StringLiterals;

// The drop-down lists of the screens, the date layouts and the languages, as a keyboard or mouse user meets
// them: what an open list shows and where Escape goes.
class TestDropDownLists final : public QObject {
    Q_OBJECT

private slots:
    void init() { m_wizard.setUp(); }
    void cleanup() { m_wizard.tearDown(); }

    void escapeClosesTheOpenListOnly_data() { addListRows(); }

    void escapeClosesTheOpenListOnly() {
        QFETCH(QString, list);
        Screen* screen = open(list);
        QComboBox* dropdown = screen->findChild<QComboBox*>(list);
        const int chosen = dropdown->count() - 1;
        dropdown->setCurrentIndex(chosen);
        openList(dropdown);

        QTest::keyClick(dropdown->view()->window()->windowHandle(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY2(m_wizard.navigator()->topScreen() == screen, "Escape left the screen");
        QTRY_VERIFY(!dropdown->view()->isVisible());
        QCOMPARE(dropdown->currentIndex(), chosen);
        QCOMPARE(QApplication::focusWidget(), dropdown);

        // With the list closed, Escape goes back as it does everywhere.
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY(m_wizard.navigator()->topScreen() != screen);
    }

    void theHighlightedItemIsReadable_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("byMouse"); // else by Down
        for (const QString& list : {u"dateFormatDropdown"_s, u"languageDropdown"_s}) {
            QTest::newRow(qPrintable(list + u", pointed at with the mouse"_s)) << list << true;
            QTest::newRow(qPrintable(list + u", reached with Down"_s)) << list << false;
        }
    }

    // The row a user is on stands out from the others, and its text can be read (WCAG AA).
    void theHighlightedItemIsReadable() {
        QFETCH(QString, list);
        QFETCH(bool, byMouse);
        QComboBox* dropdown = open(list)->findChild<QComboBox*>(list);
        openList(dropdown);
        QAbstractItemView* view = dropdown->view();
        const QModelIndex target = view->model()->index(1, 0);
        if (byMouse) {
            QTest::mouseMove(view->viewport(), view->visualRect(target).center());
        } else {
            view->setCurrentIndex(view->model()->index(0, 0));
            QTest::keyClick(view->window()->windowHandle(), Qt::Key_Down);
        }
        QTRY_COMPARE(view->currentIndex(), target);

        const QImage popup = view->window()->grab().toImage();
        const auto rowArea = [view](const QModelIndex& index) {
            const QRect row = view->visualRect(index);
            return QRect(view->viewport()->mapTo(view->window(), row.topLeft()), row.size());
        };
        const DrawnColours highlighted = drawnColours(popup, rowArea(target));
        const DrawnColours other = drawnColours(popup, rowArea(view->model()->index(2, 0)));
        QVERIFY2(highlighted.contrast() >= leastTextContrast, qPrintable(highlighted.describe()));
        QVERIFY2(other.contrast() >= leastTextContrast, qPrintable(other.describe()));
        // As a control must be told from its surroundings (WCAG's 3:1 for what is not text).
        QVERIFY2(contrastRatio(highlighted.background, other.background) >= 3.0,
                 qPrintable(highlighted.describe() + u" beside "_s + other.describe()));
    }

private:
    static void addListRows() {
        QTest::addColumn<QString>("list");
        QTest::newRow("date layouts, on select organization") << u"dateFormatDropdown"_s;
        QTest::newRow("languages, on settings") << u"languageDropdown"_s;
    }

    // The screen that holds `list`, on top of the home screen.
    Screen* open(const QString& list) {
        Screen* screen = nullptr;
        if (list == u"languageDropdown"_s) {
            screen = new MySettings(u"1.0.0"_s);
        } else {
            auto job = std::make_shared<FileManager>();
            job->originPath = u"/origin"_s;
            job->destinationPath = u"/destination"_s;
            job->validDestination = true;
            screen = new MySelectOrganization(job);
        }
        m_wizard.navigator()->push(screen);
        return screen;
    }

    // Opens the list from the keyboard (Alt+Down), as a user would.
    void openList(QComboBox* dropdown) {
        dropdown->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window(), Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(dropdown->view()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(dropdown->view()->window()));
    }

    QWindow* window() const { return m_wizard.root->windowHandle(); }

    WizardFixture m_wizard;
};

QTEST_MAIN(TestDropDownLists)
#include "test_drop_down_lists.moc"
