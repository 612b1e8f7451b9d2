#include "app_root.h"
#include "common/icons.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "common/theme.h"
#include "common/title_bar.h"
#include "language_texts.h"
#include "localization/app_localizations.h"
#include "manager/file_manager.h"
#include "model/locale_model.h"
#include "screens/complete.h"
#include "screens/error_files.h"
#include "screens/home.h"
#include "shown_text.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <cerrno>
#include <memory>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(MoveOption)
Q_DECLARE_METATYPE(DateSource)

namespace {
using Failures = std::shared_ptr<const QList<FileFailure>>;

// `count` failures; the one at 77777, when there is one, names a path far longer than the others.
Failures failures(int count) {
    QList<FileFailure> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString source = i == 77777 ? u"/origin/"_s + u"a-very-long-folder-name/"_s.repeated(20) + u"x.jpg"_s
                                          : u"/origin/photo-%1.jpg"_s.arg(i);
        list.append(FileFailure::fromErrno(
            source, u"Cannot copy file to '/destination/2024/05/17/photo-%1.jpg'"_s.arg(i), source, ENOENT));
    }
    return std::make_shared<const QList<FileFailure>>(std::move(list));
}

std::shared_ptr<FileManager> jobOf(MoveOption option) {
    auto job = std::make_shared<FileManager>();
    job->moveOption = option;
    return job;
}

QColor textColor(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}
} // namespace

class TestComplete final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyTestTheme(); }

    void init() {
        m_root = makeShownRoot(RootWindow::Active);
        QVERIFY(m_root);
        QCOMPARE(m_root->app()->languageCode(), u"en"_s);
    }

    void cleanup() { m_root.reset(); }

    void showsTheSummary_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("countLabel");
        QTest::newRow("copy of 10 with 2 failures") << MoveOption::copy << 10 << 2 << u"Copied: "_s;
        QTest::newRow("move of 7 without failures") << MoveOption::move << 7 << 0 << u"Moved: "_s;
        QTest::newRow("no selected file") << MoveOption::copy << 0 << 0 << u"Copied: "_s;
    }

    void showsTheSummary() {
        QFETCH(MoveOption, option);
        QFETCH(int, total);
        QFETCH(int, failed);
        QFETCH(QString, countLabel);
        MyComplete* complete = push(jobOf(option), failures(failed), total);

        QCOMPARE(complete->title(), u"Complete"_s);
        QVERIFY(!complete->showsBackArrow());
        auto* home = complete->findChild<QToolButton*>(u"homeButton"_s);
        QVERIFY(home && home->isVisible());
        QCOMPARE(home->accessibleName(), u"Return to home"_s);

        QLabel* icon = complete->findChild<QLabel*>(failed ? u"resultWarningIcon"_s : u"resultCheckIcon"_s);
        QVERIFY(icon);
        QCOMPARE(icon->size(), QSize(150, 150));
        QCOMPARE(icon->text(), MaterialIcons::text(failed ? MaterialIcon::warning : MaterialIcon::checkCircle));
        QCOMPARE(textColor(icon), failed ? AppTheme::error() : AppTheme::success());

        QCOMPARE(label(complete, u"countLabel"_s)->text(), countLabel);
        QCOMPARE(label(complete, u"countNumber"_s)->text(), QString::number(total - failed));
        QCOMPARE(label(complete, u"errorLabel"_s)->text(), u"Error files: "_s);
        QCOMPARE(label(complete, u"errorNumber"_s)->text(), QString::number(failed));
        for (const QString& name : {u"countLabel"_s, u"countNumber"_s, u"errorLabel"_s, u"errorNumber"_s})
            QCOMPARE(QFontInfo(label(complete, name)->font()).pixelSize(), 30);
        QVERIFY(!label(complete, u"countLabel"_s)->font().bold());
        QVERIFY(label(complete, u"countNumber"_s)->font().bold());
        QVERIFY(label(complete, u"errorNumber"_s)->font().bold());
        QCOMPARE(textColor(label(complete, u"countLabel"_s)), QColor(Qt::black));
        QCOMPARE(textColor(label(complete, u"errorLabel"_s)), QColor(Qt::black));
        QCOMPARE(textColor(label(complete, u"countNumber"_s)), AppTheme::success());
        QCOMPARE(textColor(label(complete, u"errorNumber"_s)), AppTheme::error());

        auto* eye = complete->findChild<QPushButton*>(u"showErrorFilesButton"_s);
        QCOMPARE(eye != nullptr, failed > 0);
        if (eye) {
            QVERIFY(eye->isVisible());
            QCOMPARE(eye->accessibleName(), u"Show error files"_s);
        }
        auto* returnHome = complete->findChild<QPushButton*>(u"returnHomeButton"_s);
        QCOMPARE(returnHome->text(), u"Return to home"_s);
        QCOMPARE(QFontInfo(returnHome->font()).pixelSize(), 30);
        QVERIFY(!returnHome->icon().isNull());

        // Spread evenly down the page: the icon above the lines, the lines above the return button.
        QTRY_VERIFY(returnHome->isVisible());
        const auto top = [complete](QWidget* widget) { return widget->mapTo(complete, QPoint(0, 0)).y(); };
        QVERIFY(top(icon) < top(label(complete, u"countLabel"_s)));
        QVERIFY(top(label(complete, u"countLabel"_s)) < top(label(complete, u"errorLabel"_s)));
        QVERIFY(top(label(complete, u"errorLabel"_s)) < top(returnHome));
        // On a page that scrolls when the window is too small; the smallest window shows it all.
        auto* scroll = complete->findChild<QScrollArea*>(u"completeScroll"_s);
        QVERIFY(scroll && scroll->isAncestorOf(returnHome));
        m_root->resize(640, 480);
        QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 0);
    }

    void textsInEachLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("countLabel");
        QTest::addColumn<QString>("errorLabel");
        QTest::addColumn<QString>("returnHome");
        QTest::addColumn<QString>("show");
        QTest::addColumn<QString>("errorList");
        for (const QString& language : {u"en"_s, u"es"_s, u"ca"_s}) {
            const AppLocalizations& texts = textsIn(language);
            QTest::newRow(qPrintable(QLocale::languageToString(QLocale(language).language())))
                << language << texts.pageCompleteTitle() << texts.pageCompleteMoved() + u": "_s
                << texts.pageCompleteErrorFiles() << texts.pageCompleteReturnHome() << texts.pageErrorFilesShow()
                << texts.pageErrorFilesList();
        }
    }

    void textsInEachLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, countLabel);
        QFETCH(QString, errorLabel);
        QFETCH(QString, returnHome);
        QFETCH(QString, show);
        QFETCH(QString, errorList);
        MyComplete* complete = push(jobOf(MoveOption::move), failures(1), 3);
        m_root->app()->localeModel().set(QLocale(language));
        QCOMPARE(complete->title(), title);
        QCOMPARE(label(complete, u"countLabel"_s)->text(), countLabel);
        QCOMPARE(label(complete, u"errorLabel"_s)->text(), errorLabel);
        QCOMPARE(complete->findChild<QPushButton*>(u"returnHomeButton"_s)->text(), returnHome);
        QCOMPARE(complete->findChild<QToolButton*>(u"homeButton"_s)->accessibleName(), returnHome);
        QCOMPARE(complete->findChild<QPushButton*>(u"showErrorFilesButton"_s)->accessibleName(), show);

        QTest::mouseClick(complete->findChild<QPushButton*>(u"showErrorFilesButton"_s), Qt::LeftButton);
        auto* errorFiles = qobject_cast<MyErrorFiles*>(navigator()->topScreen());
        QVERIFY(errorFiles);
        QCOMPARE(errorFiles->title(), u"Error Files"_s);
        // A screen reader names the list by what it holds, not only "list".
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(errorFiles->list());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), errorList);
    }

    void aRefusedRunSaysWhyNothingWasTouched_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << u"en"_s;
        QTest::newRow("Spanish") << u"es"_s;
        QTest::newRow("Catalan") << u"ca"_s;
    }

    // The destination was the origin reached another way: the run did not start, so the counts are 0
    // and a red line of its own says why, under the warning icon.
    void aRefusedRunSaysWhyNothingWasTouched() {
        QFETCH(QString, language);
        auto* complete = new MyComplete(jobOf(MoveOption::move), failures(0), 0, std::nullopt, 0, true);
        navigator()->push(complete);
        m_root->app()->localeModel().set(QLocale(language));
        QVERIFY(complete->runFailed());
        QVERIFY(complete->findChild<QLabel*>(u"resultWarningIcon"_s));
        QCOMPARE(label(complete, u"countNumber"_s)->text(), u"0"_s);

        QLabel* line = label(complete, u"refusedLabel"_s);
        QVERIFY(line);
        QCOMPARE(line->text(), AppLocalizations::of(complete).pageCompleteRefused());
        QVERIFY(!line->text().isEmpty());
        QCOMPARE(textColor(line), AppTheme::error());
        QTRY_VERIFY(line->isVisible());
    }

    void writeOutFailureShowsOnItsOwnLine_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("failed");
        QTest::newRow("English, every file copied") << u"en"_s << 0;
        QTest::newRow("Spanish, with failed files") << u"es"_s << 2;
        QTest::newRow("Catalan, every file copied") << u"ca"_s << 0;
    }

    // Every copy made and still a failed run: the write-out to the disk failed, so the warning icon
    // and a red line of its own under the counts, with the system's reason as its tooltip.
    void writeOutFailureShowsOnItsOwnLine() {
        QFETCH(QString, language);
        QFETCH(int, failed);
        const FileFailure writeOut =
            FileFailure::fromErrno(QString(), u"Cannot write files to the disk"_s, u"/destination"_s, EIO);
        MyComplete* complete = push(jobOf(MoveOption::copy), failures(failed), 10, writeOut);
        m_root->app()->localeModel().set(QLocale(language));
        QVERIFY(complete->runFailed());
        QCOMPARE(complete->hasErrors(), failed > 0);

        QLabel* icon = complete->findChild<QLabel*>(u"resultWarningIcon"_s);
        QVERIFY(icon);
        QCOMPARE(textColor(icon), AppTheme::error());
        QCOMPARE(label(complete, u"countNumber"_s)->text(), QString::number(10 - failed));
        QCOMPARE(label(complete, u"errorNumber"_s)->text(), QString::number(failed));

        QLabel* line = label(complete, u"writeOutFailedLabel"_s);
        QVERIFY(line);
        QCOMPARE(line->text(), AppLocalizations::of(complete).pageCompleteWriteOutFailed());
        QVERIFY(!line->text().isEmpty());
        QCOMPARE(textColor(line), AppTheme::error());
        QCOMPARE(line->toolTip(), writeOut.text());
        QVERIFY(line->toolTip().contains(u"Input/output error"_s));

        QTRY_VERIFY(line->isVisible());
        const auto top = [complete](QWidget* widget) { return widget->mapTo(complete, QPoint(0, 0)).y(); };
        QLabel* errorLabel = label(complete, u"errorLabel"_s);
        QVERIFY(top(errorLabel) + errorLabel->height() <= top(line));
        QVERIFY(top(line) + line->height() <= top(complete->findChild<QPushButton*>(u"returnHomeButton"_s)));
    }

    void anUnlistedDestinationFolderShowsOnItsOwnLine_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << u"en"_s;
        QTest::newRow("Spanish") << u"es"_s;
        QTest::newRow("Catalan") << u"ca"_s;
    }

    // Copies looked for anywhere in the destination, one folder of it unreadable: a red line names
    // it, with the system's reason as its tooltip; the run itself did not fail.
    void anUnlistedDestinationFolderShowsOnItsOwnLine() {
        QFETCH(QString, language);
        RunResult result;
        result.total = 3;
        result.unlistedFolder =
            FileFailure::fromErrno(QString(), u"Cannot list folder"_s, u"/destination/Trips/Rome"_s, EACCES);
        auto* complete = new MyComplete(jobOf(MoveOption::copy), result);
        navigator()->push(complete);
        m_root->app()->localeModel().set(QLocale(language));
        QVERIFY(!complete->runFailed());
        QLabel* line = label(complete, u"unlistedFolderLabel"_s);
        QVERIFY(line);
        QCOMPARE(line->text(), textsIn(language).pageCompleteFolderNotSearched(u"/destination/Trips/Rome"_s));
        QVERIFY(line->text().contains(u"/destination/Trips/Rome"_s));
        QCOMPARE(textColor(line), AppTheme::error());
        QCOMPARE(line->toolTip(), result.unlistedFolder->text());
        QTRY_VERIFY(line->isVisible());
        QVERIFY(!complete->findChild<QLabel*>(u"writeOutFailedLabel"_s));
    }

    void alreadyInDestinationShowsOnItsOwnLine_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<MoveOption>("option");
        QTest::newRow("English, copy") << u"en"_s << MoveOption::copy;
        QTest::newRow("Spanish, move") << u"es"_s << MoveOption::move;
        QTest::newRow("Catalan, copy") << u"ca"_s << MoveOption::copy;
    }

    // Files left because the destination held them already: neither copied or moved, nor failed.
    void alreadyInDestinationShowsOnItsOwnLine() {
        QFETCH(QString, language);
        QFETCH(MoveOption, option);
        auto* complete = new MyComplete(jobOf(option), failures(1), 10, std::nullopt, 4);
        navigator()->push(complete);
        m_root->app()->localeModel().set(QLocale(language));
        QCOMPARE(label(complete, u"countNumber"_s)->text(), u"5"_s);
        QCOMPARE(label(complete, u"errorNumber"_s)->text(), u"1"_s);
        QCOMPARE(label(complete, u"alreadyInDestinationNumber"_s)->text(), u"4"_s);
        QCOMPARE(label(complete, u"alreadyInDestinationLabel"_s)->text(),
                 textsIn(language).pageCompleteAlreadyInDestination() + u": "_s);
        QTRY_VERIFY(label(complete, u"alreadyInDestinationLabel"_s)->isVisible());
        const auto top = [complete](QWidget* widget) { return widget->mapTo(complete, QPoint(0, 0)).y(); };
        QLabel* count = label(complete, u"countLabel"_s);
        QVERIFY(top(count) + count->height() <= top(label(complete, u"alreadyInDestinationLabel"_s)));
    }

    void dateSourcesShowWhenCaptureDatesPlacedTheFiles_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<DateSource>("source");
        QTest::addColumn<qsizetype>("skipped");
        QTest::addColumn<QString>("placed");
        QTest::newRow("English, capture dates, some skipped")
            << u"en"_s << DateSource::captureDate << qsizetype(3) << u"1241"_s;
        QTest::newRow("Spanish, capture dates") << u"es"_s << DateSource::captureDate << qsizetype(0) << u"1241"_s;
        QTest::newRow("Catalan, capture dates, some skipped")
            << u"ca"_s << DateSource::captureDate << qsizetype(3) << u"1241"_s;
        QTest::newRow("file times: no line") << u"en"_s << DateSource::fileTimes << qsizetype(0) << u"1241"_s;
    }

    // "1,204 by capture date, 37 by file times": the sidecar's date is a capture date too; the files
    // left for want of one are counted on their own line, neither placed nor failed.
    void dateSourcesShowWhenCaptureDatesPlacedTheFiles() {
        QFETCH(QString, language);
        QFETCH(DateSource, source);
        QFETCH(qsizetype, skipped);
        QFETCH(QString, placed);
        auto job = jobOf(MoveOption::copy);
        job->dateSource = source;
        DateSourceCounts counts;
        for (int i = 0; i < 1200; ++i)
            counts.add(DateOrigin::exif);
        for (int i = 0; i < 4; ++i)
            counts.add(DateOrigin::sidecar);
        for (int i = 0; i < 37; ++i)
            counts.add(DateOrigin::file);
        for (qsizetype i = 0; i < skipped; ++i)
            counts.add(DateOrigin::none);
        auto* complete = new MyComplete(job, failures(0), 1241 + skipped, std::nullopt, 0, false, skipped, counts);
        navigator()->push(complete);
        m_root->app()->localeModel().set(QLocale(language));
        QCOMPARE(label(complete, u"countNumber"_s)->text(), placed);
        QLabel* skippedLabel = label(complete, u"skippedUndatedLabel"_s);
        QCOMPARE(skippedLabel != nullptr, skipped > 0);
        const AppLocalizations& texts = textsIn(language);
        if (skippedLabel) {
            QCOMPARE(skippedLabel->text(), texts.pageCompleteSkippedUndated() + u": "_s);
            QCOMPARE(label(complete, u"skippedUndatedNumber"_s)->text(), QString::number(skipped));
        }
        QLabel* line = label(complete, u"dateSourcesLabel"_s);
        QCOMPARE(line != nullptr, source == DateSource::captureDate);
        if (!line)
            return;
        const QLocale locale(language);
        QString expected = locale.toString(1204) + u' ' + texts.pageCompleteByCaptureDate() + u", 37 "_s +
                           texts.pageCompleteByFileTimes();
        if (skipped > 0)
            expected += u", 3 "_s + texts.pageCompleteWithoutDate();
        QCOMPARE(line->text(), expected);
        QTRY_VERIFY(line->isVisible());
    }

    void noAlreadyInDestinationLineWhenNoFileWasSkipped() {
        MyComplete* complete = push(jobOf(MoveOption::copy), failures(0), 3);
        QVERIFY(!complete->findChild<QLabel*>(u"alreadyInDestinationLabel"_s));
        QCOMPARE(label(complete, u"countNumber"_s)->text(), u"3"_s);
    }

    void noWriteOutLineWhenTheWriteOutSucceeded() {
        MyComplete* complete = push(jobOf(MoveOption::copy), failures(0), 3);
        QVERIFY(!complete->runFailed());
        QVERIFY(!complete->findChild<QLabel*>(u"writeOutFailedLabel"_s));
        QVERIFY(complete->findChild<QLabel*>(u"resultCheckIcon"_s));
    }

    void eyeOpensTheListOfTheSameFailures() {
        const Failures errors = failures(2);
        MyComplete* complete = push(jobOf(MoveOption::copy), errors, 10);
        for (int time = 0; time < 2; ++time) {
            auto* eye = complete->findChild<QPushButton*>(u"showErrorFilesButton"_s);
            QTRY_VERIFY(eye->isVisible());
            QTest::mouseClick(eye, Qt::LeftButton);
            auto* errorFiles = qobject_cast<MyErrorFiles*>(navigator()->topScreen());
            QVERIFY(errorFiles);
            QCOMPARE(errorFiles->title(), u"Error Files"_s);
            QVERIFY(errorFiles->showsBackArrow());
            QCOMPARE(errorFiles->errors.get(), errors.get()); // the list itself, not a copy
            QAbstractItemModel* model = errorFiles->list()->model();
            QCOMPARE(model->rowCount(), 2);
            for (int row = 0; row < 2; ++row)
                QCOMPARE(model->index(row, 0).data().toString(), errors->at(row).text());
            QVERIFY(model->index(0, 0).data().toString().startsWith(
                u"Cannot copy file to '/destination/2024/05/17/photo-0.jpg', path = '/origin/photo-0.jpg'"_s));

            QTest::mouseClick(errorFiles->titleBar()->backButton(), Qt::LeftButton);
            QCOMPARE(navigator()->topScreen(), complete);
        }
    }

    void refusesEveryBackRequest() {
        MyComplete* complete = push(jobOf(MoveOption::copy), failures(0), 4);
        const int depth = navigator()->depth();
        QTest::keyClick(m_root.get(), Qt::Key_Escape);
        QTest::keyClick(m_root.get(), Qt::Key_Left, Qt::AltModifier);
        QVERIFY(!navigator()->requestBack());
        QCOMPARE(navigator()->topScreen(), complete);
        QCOMPARE(navigator()->depth(), depth);
    }

    void bothExitsStartOverFromTheRoot_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("title-bar home button") << u"homeButton"_s;
        QTest::newRow("return button") << u"returnHomeButton"_s;
    }

    void bothExitsStartOverFromTheRoot() {
        QFETCH(QString, button);
        auto job = jobOf(MoveOption::copy);
        std::weak_ptr<FileManager> heldJob = job;
        QPointer<MyApp> oldApp = m_root->app();
        QPointer<Screen> oldHome = navigator()->topScreen();
        oldApp->localeModel().set(QLocale(u"es"_s));
        MyComplete* complete = push(std::move(job), failures(1), 2);
        QCOMPARE(complete->title(), u"Proceso completado"_s);

        auto* exit = complete->findChild<QAbstractButton*>(button);
        QTRY_VERIFY(exit->isVisible());
        QTest::mouseClick(exit, Qt::LeftButton);

        QVERIFY(m_root->app() != oldApp);
        QCOMPARE(navigator()->depth(), 1);
        auto* home = qobject_cast<MyHome*>(navigator()->topScreen());
        QVERIFY(home);
        QVERIFY(home != oldHome);
        // The chosen language went with the old interface: the system's language again.
        QVERIFY(!m_root->app()->localeModel().locale());
        QCOMPARE(m_root->app()->languageCode(), u"en"_s);
        QCOMPARE(home->title(), u"Plivra"_s);
        // Every screen of the pass goes, and the job with them.
        QTRY_VERIFY(oldApp.isNull());
        QVERIFY(heldJob.expired());
    }

    void listOfManyFailures() {
        const Failures errors = failures(100000);
        push(jobOf(MoveOption::copy), errors, 100000);
        auto* errorFiles = new MyErrorFiles(errors);
        navigator()->push(errorFiles);
        QListView* list = errorFiles->list();
        QCOMPARE(list->model()->rowCount(), 100000);
        QTRY_VERIFY(list->isVisible());
        list->scrollToBottom();
        const QModelIndex last = list->model()->index(99999, 0);
        QTRY_VERIFY(list->viewport()->rect().intersects(list->visualRect(last)));
        QCOMPARE(last.data().toString(), errors->last().text());

        // The list scrolls sideways to the end of its widest line, also one far down the list.
        const int widest = list->fontMetrics().horizontalAdvance(errors->at(77777).text());
        QTRY_VERIFY(list->visualRect(last).width() >= widest);
        QVERIFY(list->horizontalScrollBar()->maximum() > 0);

        // Selected lines copy as text, in list order.
        list->setFocus();
        QItemSelectionModel* selection = list->selectionModel();
        selection->select(list->model()->index(99999, 0), QItemSelectionModel::Select);
        selection->select(list->model()->index(99998, 0), QItemSelectionModel::Select);
        QTest::keySequence(list, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), errors->at(99998).text() + u'\n' + errors->at(99999).text());

        // A line opens as read-only text, so part of it can be selected.
        list->edit(last);
        auto* field = list->findChild<QLineEdit*>(u"errorLineText"_s);
        QVERIFY(field);
        QVERIFY(field->isReadOnly());
        QCOMPARE(field->text(), errors->last().text());
    }

    // The error list shows a failed file's name as it is, on its line and in its tool tip.
    void namesThatLookLikeMarkupAreListedAsTheyAre() {
        QList<FileFailure> list;
        for (const QString& name : markupLikeNames()) {
            const QString source = u"/origin/"_s + name;
            list.append(FileFailure::fromErrno(source, u"Cannot copy file to '/destination/"_s + name + u"'"_s, source,
                                               ENOENT));
        }
        const Failures errors = std::make_shared<const QList<FileFailure>>(list);
        push(jobOf(MoveOption::copy), errors, 2);
        auto* errorFiles = new MyErrorFiles(errors);
        navigator()->push(errorFiles);
        QListView* view = errorFiles->list();
        for (int row = 0; row < list.size(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            QCOMPARE(index.data(Qt::DisplayRole).toString(), list.at(row).text());
            QCOMPARE(shownToolTip(index.data(Qt::ToolTipRole).toString()), list.at(row).text());
        }
    }

private:
    Navigator* navigator() const { return m_root->app()->navigator(); }

    MyComplete* push(std::shared_ptr<FileManager> job, Failures errors, qsizetype total,
                     std::optional<FileFailure> writeOut = std::nullopt) {
        auto* complete = new MyComplete(std::move(job), std::move(errors), total, std::move(writeOut));
        navigator()->push(complete);
        return complete;
    }

    static QLabel* label(MyComplete* complete, const QString& name) { return complete->findChild<QLabel*>(name); }

    std::unique_ptr<RestartableRoot> m_root;
};

QTEST_MAIN(TestComplete)
#include "test_complete.moc"
