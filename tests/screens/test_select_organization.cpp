/*
 * Drives the wizard's Select Organization screen as a user would, with clicks and keys, and checks
 * both the widgets and the FileManager job behind them. Each test builds a job, in memory with
 * makeJob or over real files with cameraJob, pushes a screen for it with open, then finds widgets
 * by object name on whichever screen is on top. The job is shared between test and screen, so a
 * test reads the effect of a click straight from it. Two timings are kept apart: the folder layout
 * reaches the job when Continue is pressed, while the date source and the rule for undated files
 * reach it at once. Counting dates runs in the background, so those tests wait on a signal before
 * reading the result.
 */
#include "wizard_fixture.h"

#include "common/theme.h"
#include "common/title_bar.h"
#include "language_texts.h"
#include "manager/dates/date_layout.h"
#include "manager/dates/undated_files.h"
#include "manager/file_manager.h"
#include "manager/run/organize_run.h"
#include "manager/scan/folder_scan.h"
#include "screens/elided_label.h"
#include "screens/move.h"
#include "screens/select_organization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <variant>

using namespace Qt::StringLiterals;

// Makes the type known to Qt's meta-type system, through which Qt Test stores the values of a data
// column such as "undated". The macro has to stand outside any namespace, so it comes before the
// anonymous one.
Q_DECLARE_METATYPE(UndatedFiles)

namespace {
// A job made of paths and one record only: nothing is created on disk here, so it suits tests that
// look at widgets and at the job's fields. The default destination has four parts, which is why
// the screen shows it shortened to ".../Family/Photos".
std::shared_ptr<FileManager> makeJob(const QString& destination = u"C:\\Data\\Family\\Photos"_s) {
    auto job = std::make_shared<FileManager>();
    job->originPath = u"C:\\Origin"_s;
    job->destinationPath = destination;
    job->validDestination = true;
    job->filesByExtension.insert(u"jpg"_s, makeGroup({makeRecord(u"C:\\Origin\\a.jpg"_s, 1)}));
    return job;
}

// Expected texts are formatted from dateLayout::now() when asked for, not written as fixed dates.
// On 17 May 2024 the pattern "MM" would give "05", with its leading zero.
QString example(const QString& pattern) {
    return dateLayout::now().toString(pattern);
}

// The macro must expand to a plain string literal, since QStringLiteral builds the string at
// compile time.
const QString fixtures = QStringLiteral(PLIVRA_CAPTURE_FIXTURES);

// A job over a real origin of camera files: two photos dated by their Exif, a sidecar of one of them,
// a video dated by its container, and two files that have no capture date (a photo whose camera wrote
// zeros, a text file); the destination is a folder beside it.
std::shared_ptr<FileManager> cameraJob(const QString& root) {
    const QDateTime fileTime(QDate(2024, 5, 17), QTime(12, 0));
    const QString origin = root + u"/origin"_s;
    // These six names are the source of the 4 and 2 expected further down: original.jpg,
    // IMG_0001.jpg, its sidecar IMG_0001.xmp and video.mp4 count as dated, zero_date.jpg and
    // notes.txt as undated. The sidecar goes with its photo. Adding or removing a name here
    // changes the counts in both tests that use this job.
    for (const QString& name : {u"original.jpg"_s, u"IMG_0001.jpg"_s, u"IMG_0001.xmp"_s, u"video.mp4"_s,
                                u"zero_date.jpg"_s, u"notes.txt"_s}) {
        // Failure is reported as a null job, which the caller checks with QVERIFY. QVERIFY itself
        // cannot be used here, because on failure it returns without a value.
        if (!writeFile(origin + u"/card/"_s + name, readFile(fixtures + u'/' + name), fileTime))
            return nullptr;
    }
    auto job = std::make_shared<FileManager>();
    job->originPath = origin;
    job->destinationPath = root + u"/destination"_s;
    job->validDestination = true;
    // The destination is made on disk because one test really runs the organizing. It lies beside
    // the origin, not inside it, so the scan below does not walk into it.
    if (!QDir().mkpath(*job->destinationPath))
        return nullptr;
    ScanResult scan = scanFolder(origin);
    // The scan gives a variant; anything but a list of files means there is no usable job. The
    // check has to come before std::get, which throws when the variant holds another type.
    if (!std::holds_alternative<FilesByExtension>(scan))
        return nullptr;
    job->filesByExtension = std::get<FilesByExtension>(std::move(scan));
    return job;
}

// Builds the line expected under the capture date box, from the same translated texts the screen
// should use. With 4, 2 and true it reads "4", the capture date wording, a comma, "2", the file
// times wording; with false only the last wording changes. The numbers go through the language's
// own locale, so digit grouping would follow it.
QString countsText(const AppLocalizations& texts, qint64 byCaptureDate, qint64 undated, bool byFileTimes) {
    const QLocale locale(texts.languageCode());
    return locale.toString(byCaptureDate) + u' ' + texts.pageCompleteByCaptureDate() + u", "_s +
           locale.toString(undated) + u' ' +
           (byFileTimes ? texts.pageCompleteByFileTimes() : texts.pageCompleteWithoutDate());
}
} // namespace

// Qt Test runs each private slot as a test, apart from init and cleanup, which it calls around
// every test, and the slots ending in _data, which fill the table for the slot of the same name. A
// test with a table runs once per row, again with init and cleanup around it, so no row sees the
// screen of another.
class TestSelectOrganization final : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_wizard.setUp();
        // A language chosen by an earlier test stays the process's default: every test starts in English.
        m_wizard.setLanguage(u"en"_s);
    }
    void cleanup() { m_wizard.tearDown(); }

    void startsAtYearMonthDayWithTheWholeExample() {
        auto job = makeJob();
        job->organization = DateLayout::month; // an earlier Continue's choice is not read back
        MySelectOrganization* screen = open(job);
        QCOMPARE(screen->title(), u"Select Organization"_s);
        QCOMPARE(screen->selectedOrganization(), u"yearMonthDay"_s);
        QComboBox* dropdown = this->dropdown();
        QCOMPARE(dropdown->currentText(), u"Year-Month-Day"_s);
        QStringList labels;
        QStringList keys;
        // Each entry carries two things: a translated label as its text and a fixed key as its
        // data. Both lists are read in order because other tests pick entries by position: 1 is
        // Year-Month, 4 is Month, 5 is Day.
        for (int i = 0; i < dropdown->count(); ++i) {
            labels.append(dropdown->itemText(i));
            keys.append(dropdown->itemData(i).toString());
        }
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of the macro's arguments.
        QCOMPARE(labels,
                 (QStringList{u"Year-Month-Day"_s, u"Year-Month"_s, u"Month-Day"_s, u"Year"_s, u"Month"_s, u"Day"_s}));
        QCOMPARE(keys, dateLayout::_dateFormatsKeys());
        QCOMPARE(screen->findChild<QLabel*>(u"dateFormatLabel"_s)->text(), u"Date Format"_s);
        QCOMPARE(dropdown->accessibleName(), u"Date Format"_s);

        auto* sentence = screen->findChild<QLabel*>(u"exampleSentence"_s);
        QCOMPARE(sentence->text(), u"The files will be organized in folders by date. For instance, a file created "
                                   "on<b> "_s +
                                       example(u"yyyy-MM-dd"_s) + u" </b>will be"_s);
        // QFontInfo tells the size of the font actually in use, where QFont would only repeat the
        // size asked for.
        QCOMPARE(QFontInfo(sentence->font()).pixelSize(), 20);
        auto* destination = screen->findChild<ElidedLabel*>(u"exampleDestination"_s);
        QCOMPARE(destination->text(), u".../Family/Photos"_s);
        QCOMPARE(destination->font(), AppTheme::headlineSmall());
        QVERIFY(screen->findChild<QPushButton*>(u"nextStepButton"_s)->isEnabled());
    }

    // The index is both the entry's position in the list and the number of Down presses needed to
    // reach it. The file's indent is 80 for each folder above it: three folders give 240, two give
    // 160, one gives 80. The folder lines themselves step by 60, so the two must not be worked out
    // from one another.
    void exampleTreeFollowsTheLayout_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<int>("fileIndent");
        QTest::newRow("yearMonthDay") << 0 << u"yearMonthDay"_s
                                      << QStringList{example(u"yyyy"_s), example(u"MM"_s), example(u"dd"_s)} << 240;
        QTest::newRow("yearMonth") << 1 << u"yearMonth"_s << QStringList{example(u"yyyy"_s), example(u"MM"_s)} << 160;
        QTest::newRow("monthDay") << 2 << u"monthDay"_s << QStringList{example(u"MM"_s), example(u"dd"_s)} << 160;
        QTest::newRow("year") << 3 << u"year"_s << QStringList{example(u"yyyy"_s)} << 80;
        QTest::newRow("month") << 4 << u"month"_s << QStringList{example(u"MM"_s)} << 80;
        QTest::newRow("day") << 5 << u"day"_s << QStringList{example(u"dd"_s)} << 80;
    }

    void exampleTreeFollowsTheLayout() {
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QStringList, folders);
        QFETCH(int, fileIndent);
        MySelectOrganization* screen = open(makeJob());
        // Chosen from the keyboard, as a user would: Home, then Down.
        dropdown()->setFocus();
        // Home puts the list on its first entry, so the Down presses are counted from a known
        // place. For "day", five presses lead from entry 0 to entry 5.
        QTest::keyClick(dropdown(), Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(dropdown(), Qt::Key_Down);
        QCOMPARE(screen->selectedOrganization(), key);
        QCOMPARE(screen->_buildExample(), folders);
        QCOMPARE(screen->fileManager->organization, DateLayout::yearMonthDay); // the job is not changed

        for (int i = 0; i < folders.size(); ++i) {
            QWidget* line = screen->findChild<QWidget*>(u"exampleFolderLine%1"_s.arg(i));
            QVERIFY(line);
            // The first folder stands at the margin and each one below it 60 further in: 0, 60,
            // 120 for year, month and day.
            QCOMPARE(line->layout()->contentsMargins().left(), 60 * i);
            QCOMPARE(line->findChild<QLabel*>(u"lineText"_s)->text(), folders.at(i));
            QCOMPARE(line->findChild<QLabel*>(u"lineIcon"_s)->width(), 40);
        }
        // The name just past the last folder must find nothing. The screen starts with three
        // folder lines, so for "year" the line with number 1 has to be gone, not merely hidden:
        // findChild finds hidden widgets too.
        QVERIFY(!screen->findChild<QWidget*>(u"exampleFolderLine%1"_s.arg(folders.size())));
        QWidget* file = screen->findChild<QWidget*>(u"exampleFileLine"_s);
        QCOMPARE(file->layout()->contentsMargins().left(), fileIndent);
        QCOMPARE(file->findChild<QLabel*>(u"lineText"_s)->text(), u"file.jpg"_s);
    }

    void continueWritesTheLayoutAndOpensTheMoveScreen() {
        MySelectOrganization* screen = open(makeJob());
        dropdown()->setCurrentIndex(4);
        // Choosing in the list alone does not touch the job; the value changes only after the
        // click on Continue below.
        QCOMPARE(screen->fileManager->organization, DateLayout::yearMonthDay);
        QTest::mouseClick(screen->findChild<QPushButton*>(u"nextStepButton"_s), Qt::LeftButton);
        QCOMPARE(screen->fileManager->organization, DateLayout::month);
        auto* move = m_wizard.top<MyMove>();
        QVERIFY(move);
        // Compares the shared pointers, not their contents: the next screen must work on the very
        // same job, or later choices would be lost to one of the two.
        QCOMPARE(move->fileManager, screen->fileManager);
        // Back returns to the same choice.
        QVERIFY(m_wizard.navigator()->requestBack());
        QCOMPARE(dropdown()->currentText(), u"Month"_s);
        QCOMPARE(screen->selectedOrganization(), u"month"_s);
    }

    // The two rows matter because setChecked emits toggled but not clicked. A screen that listened
    // to clicked alone would pass the first row and leave the job unchanged in the second.
    void captureDateBoxIsOffAndWritesTheJobAtOnce_data() {
        QTest::addColumn<bool>("byClick"); // else as a screen reader's toggle action does, through setChecked
        QTest::newRow("clicked") << true;
        QTest::newRow("toggled by an assistive tool") << false;
    }

    void captureDateBoxIsOffAndWritesTheJobAtOnce() {
        QFETCH(bool, byClick);
        MySelectOrganization* screen = open(makeJob());
        QCheckBox* box = captureDateBox();
        QVERIFY(box);
        QCOMPARE(box->text(), u"Use the date the photo or video was taken"_s);
        QVERIFY(!box->isChecked());
        QCOMPARE(screen->fileManager->dateSource, DateSource::fileTimes);
        // Waits for the screen to be really shown, as a simulated mouse click needs a visible
        // widget. The other tests that click the box wait in the same way.
        QTRY_VERIFY(box->isVisible());
        const auto toggle = [&] {
            byClick ? QTest::mouseClick(box, Qt::LeftButton) : box->setChecked(!box->isChecked());
        };
        toggle();
        // Read with no Continue in between: unlike the layout, the date source goes into the job
        // as soon as the box changes.
        QCOMPARE(screen->fileManager->dateSource, DateSource::captureDate);
        // The example stays as it is.
        QCOMPARE(screen->findChild<QWidget*>(u"exampleFileLine"_s)->findChild<QLabel*>(u"lineText"_s)->text(),
                 u"file.jpg"_s);
        toggle();
        QCOMPARE(screen->fileManager->dateSource, DateSource::fileTimes);
    }

    void undatedFilesChoiceWaitsForTheCaptureDateBox_data() {
        // Each row pairs a button with the whole value the job should hold after it is clicked. A
        // default UndatedFiles stands for the file times rule, and the folder row expects the
        // English default name because init has set English.
        QTest::addColumn<QString>("button");
        QTest::addColumn<UndatedFiles>("undated");
        QTest::newRow("by file times") << u"undatedByFileTimesButton"_s << UndatedFiles{};
        QTest::newRow("left where they are")
            << u"undatedSkipButton"_s << UndatedFiles{UndatedFiles::Rule::skip, QString()};
        QTest::newRow("in a folder") << u"undatedFolderButton"_s
                                     << UndatedFiles{UndatedFiles::Rule::folder,
                                                     textsIn(u"en"_s).pageSelectOrganizationUndatedFolderDefault()};
    }

    void undatedFilesChoiceWaitsForTheCaptureDateBox() {
        QFETCH(QString, button);
        QFETCH(UndatedFiles, undated);
        MySelectOrganization* screen = open(makeJob());
        const AppLocalizations& english = textsIn(u"en"_s);
        QCOMPARE(screen->findChild<QLabel*>(u"undatedFilesLabel"_s)->text(),
                 english.pageSelectOrganizationUndatedFiles());
        // The choice is already made while the buttons are still disabled, so ticking the box
        // never leaves the job without a rule.
        QVERIFY(choice(u"undatedByFileTimesButton"_s)->isChecked());
        for (const QString& name : {u"undatedByFileTimesButton"_s, u"undatedSkipButton"_s, u"undatedFolderButton"_s})
            QVERIFY2(!choice(name)->isEnabled(), qPrintable(name));
        QTRY_VERIFY(captureDateBox()->isVisible());
        QTest::mouseClick(captureDateBox(), Qt::LeftButton);
        QVERIFY(choice(button)->isEnabled());
        QTest::mouseClick(choice(button), Qt::LeftButton);
        QVERIFY(choice(button)->isChecked());
        QCOMPARE(screen->fileManager->undatedFiles, undated);
        // The folder's name can be typed only when the folder is chosen.
        QCOMPARE(folderName()->isEnabled(), undated.rule == UndatedFiles::Rule::folder);
        // Unticked, the choice waits again, as it was.
        QTest::mouseClick(captureDateBox(), Qt::LeftButton);
        // Unticking only disables the buttons. The rule stays in the job even though the date
        // source no longer needs it, so ticking again brings back the same choice.
        QVERIFY(!choice(button)->isEnabled());
        QCOMPARE(screen->fileManager->undatedFiles, undated);
    }

    // Ticked, the box is followed by the counts the run will give, by the run's own plan; the rule for
    // undated files renames their count without reading any file again, and the run then counts the same.
    void theCountsByDateSourceComeBeforeTheRun_data() {
        // Each rule is paired with another language, so three rows cover the three rules and the
        // three sets of texts.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("language");
        QTest::newRow("by file times") << u"undatedByFileTimesButton"_s << u"en"_s;
        QTest::newRow("left where they are") << u"undatedSkipButton"_s << u"es"_s;
        QTest::newRow("in a folder") << u"undatedFolderButton"_s << u"ca"_s;
    }

    void theCountsByDateSourceComeBeforeTheRun() {
        QFETCH(QString, button);
        QFETCH(QString, language);
        // Holds the origin and the destination, and deletes them when it goes out of scope, so it
        // has to outlive the run at the end of the test.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const std::shared_ptr<FileManager> job = cameraJob(root.path());
        QVERIFY(job);
        m_wizard.setLanguage(language);
        const AppLocalizations& texts = textsIn(language);
        MySelectOrganization* screen = open(job);
        auto* line = screen->findChild<QLabel*>(u"dateSourcesLabel"_s);
        QVERIFY(line);
        QTRY_VERIFY(captureDateBox()->isVisible());
        QVERIFY(!line->isVisible());
        // Set up before the click, so that the signal ending the count cannot be missed. The test
        // counts on exactly one signal from here to its end.
        QSignalSpy shown(screen, &MySelectOrganization::dateSourcesShown);
        QTest::mouseClick(captureDateBox(), Qt::LeftButton);
        // The files are read elsewhere: the click has returned, and says so calmly meanwhile.
        QVERIFY(screen->isCountingDates());
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), texts.pageSelectOrganizationCountingDates());
        QTRY_COMPARE(shown.count(), 1);
        QVERIFY(!screen->isCountingDates());
        // The file times wording is right in every row at this point, because no rule has been
        // clicked yet and the default one is in force.
        QCOMPARE(line->text(), countsText(texts, 4, 2, true));

        QTest::mouseClick(choice(button), Qt::LeftButton);
        const bool byFileTimes = job->undatedFiles.rule == UndatedFiles::Rule::fileTimes;
        // No new count has begun after the change of rule. Together with the single signal checked
        // at the end, this shows that the line was reworded from counts already held.
        QVERIFY(!screen->isCountingDates());
        QCOMPARE(line->text(), countsText(texts, 4, 2, byFileTimes));

        // Runs for real on the temporary folders, with the job as the clicks left it. Continue was
        // never pressed, so the layout is still the job's initial one.
        const RunResult result = organizeSelectedFiles(*job);
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(result.dateSources.byCaptureDate(), 4);
        // The two undated files must fall wholly on one side. With the file times rule,
        // DateOrigin::file has 2 and none has 0; with either other rule it is the other way round.
        QCOMPARE(result.dateSources.of(byFileTimes ? DateOrigin::file : DateOrigin::none), 2);
        QCOMPARE(result.dateSources.of(byFileTimes ? DateOrigin::none : DateOrigin::file), 0);
        QCOMPARE(shown.count(), 1);
    }

    // A plan nobody waits for any longer ends unseen: the box unticked, or the screen left for the next
    // one; back on the screen, it starts again.
    void aPlanNobodyWaitsForIsStopped() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const std::shared_ptr<FileManager> job = cameraJob(root.path());
        QVERIFY(job);
        const AppLocalizations& texts = textsIn(u"en"_s);
        MySelectOrganization* screen = open(job);
        auto* line = screen->findChild<QLabel*>(u"dateSourcesLabel"_s);
        QSignalSpy shown(screen, &MySelectOrganization::dateSourcesShown);
        QTRY_VERIFY(captureDateBox()->isVisible());

        QTest::mouseClick(captureDateBox(), Qt::LeftButton);
        QVERIFY(screen->isCountingDates());
        // The second click comes at once, while the count is still going. The state must be clear
        // straight after it: not counting, line hidden, no counts kept.
        QTest::mouseClick(captureDateBox(), Qt::LeftButton);
        QVERIFY(!screen->isCountingDates());
        QVERIFY(!line->isVisible());
        QVERIFY(!screen->dateSourceCounts());

        // Ticked again: only this plan's counts are shown, once.
        QTest::mouseClick(captureDateBox(), Qt::LeftButton);
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(line->text(), countsText(texts, 4, 2, true));
        // Gives the count stopped earlier time to report, if it still could. A late signal would
        // make this 2.
        QTest::qWait(200);
        QCOMPARE(shown.count(), 1);

        // Unticked and ticked, a new plan; left at once for the next screen, it stops there.
        QTest::mouseClick(captureDateBox(), Qt::LeftButton);
        // Unticking throws away the finished counts, so ticking again starts from nothing, and
        // Continue is pressed while this new count is under way.
        QTest::mouseClick(captureDateBox(), Qt::LeftButton);
        QVERIFY(screen->isCountingDates());
        QTest::mouseClick(screen->findChild<QPushButton*>(u"nextStepButton"_s), Qt::LeftButton);
        QVERIFY(m_wizard.top<MyMove>());
        QVERIFY(!screen->isCountingDates());
        QTest::qWait(200);
        QCOMPARE(shown.count(), 1);
        QVERIFY(!screen->dateSourceCounts());
        QVERIFY(m_wizard.navigator()->requestBack());
        QCOMPARE(m_wizard.top<MySelectOrganization>(), screen);
        // Coming back with the box still ticked is enough to start a count, with no further click.
        // The signals then add up to 2: one from the count that finished earlier, one from this
        // one.
        QVERIFY(screen->isCountingDates());
        QTRY_COMPARE(shown.count(), 2);
        QCOMPARE(line->text(), countsText(texts, 4, 2, true));
    }

    // A name that cannot be one folder under the destination is not taken into the job, says so and
    // holds Continue back until it is mended.
    void aFolderNameThatCannotBeMadeHoldsContinueBack() {
        MySelectOrganization* screen = open(makeJob());
        QTRY_VERIFY(captureDateBox()->isVisible());
        QTest::mouseClick(captureDateBox(), Qt::LeftButton);
        QTest::mouseClick(choice(u"undatedFolderButton"_s), Qt::LeftButton);
        auto* next = screen->findChild<QPushButton*>(u"nextStepButton"_s);
        auto* problem = screen->findChild<QLabel*>(u"undatedFolderProblem"_s);
        QVERIFY(next->isEnabled());
        QVERIFY(!problem->isVisible());
        // Selecting all first makes the typing replace the default name instead of adding to it.
        folderName()->selectAll();
        // The keys arrive one by one, so the field passes through ".", ".." and "../" before the
        // full text. The job still holding the default name further down shows that none of these
        // steps was taken in either.
        QTest::keyClicks(folderName(), u"../Sin fecha"_s);
        QVERIFY(!next->isEnabled());
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->text(), textsIn(u"en"_s).pageSelectOrganizationUndatedFolderInvalid());
        const UndatedFiles before{UndatedFiles::Rule::folder,
                                  textsIn(u"en"_s).pageSelectOrganizationUndatedFolderDefault()};
        QCOMPARE(screen->fileManager->undatedFiles, before);
        // Without the capture dates, no file lacks a date: Continue goes on.
        QTest::mouseClick(captureDateBox(), Qt::LeftButton);
        QVERIFY(next->isEnabled());
        // Ticking again must bring the refusal back: the bad name is still in the field, and was
        // only of no concern while the box was off.
        QTest::mouseClick(captureDateBox(), Qt::LeftButton);
        QVERIFY(!next->isEnabled());
        folderName()->selectAll();
        QTest::keyClicks(folderName(), u"Sin fecha"_s);
        QVERIFY(next->isEnabled());
        QVERIFY(!problem->isVisible());
        QCOMPARE(screen->fileManager->undatedFiles, (UndatedFiles{UndatedFiles::Rule::folder, u"Sin fecha"_s}));
        // A typed name stays when the language changes; the texts follow it.
        m_wizard.setLanguage(u"ca"_s);
        QCOMPARE(folderName()->text(), u"Sin fecha"_s);
        QCOMPARE(choice(u"undatedSkipButton"_s)->text(), textsIn(u"ca"_s).pageSelectOrganizationUndatedSkip());
    }

    // The folder's name, until typed, is that of the language in effect.
    void theDefaultFolderNameFollowsTheLanguage() {
        MySelectOrganization* screen = open(makeJob());
        // The name is filled in from the start, though the field cannot be edited until the folder
        // rule is chosen.
        QCOMPARE(folderName()->text(), textsIn(u"en"_s).pageSelectOrganizationUndatedFolderDefault());
        m_wizard.setLanguage(u"es"_s);
        const AppLocalizations& spanish = textsIn(u"es"_s);
        QCOMPARE(folderName()->text(), spanish.pageSelectOrganizationUndatedFolderDefault());
        QCOMPARE(folderName()->accessibleName(), spanish.pageSelectOrganizationUndatedFolderName());
        QCOMPARE(choice(u"undatedFolderButton"_s)->text(), spanish.pageSelectOrganizationUndatedFolder());
        QCOMPARE(screen->findChild<QLabel*>(u"undatedFilesLabel"_s)->text(),
                 spanish.pageSelectOrganizationUndatedFiles());
    }

    void leavingByTheBackArrowLeavesTheJobAlone() {
        auto job = makeJob();
        MySelectOrganization* screen = open(job);
        dropdown()->setCurrentIndex(5);
        // The arrow closes the screen, so the old pointer is not used after this line. The job can
        // still be read because the test holds its own share of it.
        QTest::mouseClick(screen->titleBar()->backButton(), Qt::LeftButton);
        QCOMPARE(job->organization, DateLayout::yearMonthDay);
        // A new visit starts again at the first layout.
        open(job);
        QCOMPARE(m_wizard.top<MySelectOrganization>()->selectedOrganization(), u"yearMonthDay"_s);
    }

    // A destination of 302 characters is cut in the middle, with the whole path in its tool tip; the page, the
    // list's arrow and Continue stay inside the window.
    void aLongDestinationNeverWidensThePage() {
        // "/home/ana/" has 10 characters and 292 more make 302. With no backslash in it, the path
        // is not shortened to its last two parts, so the full length reaches the label.
        const QString destination = u"/home/ana/"_s + QString(292, u'd');
        MySelectOrganization* screen = open(makeJob(destination));
        auto* shown = screen->findChild<ElidedLabel*>(u"exampleDestination"_s);
        auto* scroll = screen->findChild<QScrollArea*>(u"selectOrganizationScroll"_s);
        // The cut depends on the width the label gets, which is known only once the page is laid
        // out, hence the wait.
        QTRY_VERIFY(shown->text().contains(u"…"_s));
        QCOMPARE(shown->fullText(), destination);
        QCOMPARE(shown->toolTip(), destination);
        QTRY_VERIFY(scroll->widget()->width() <= scroll->viewport()->width());
        // The casts give every item of the list the same pointer type, without which the loop's
        // type could not be deduced.
        for (QWidget* control : {static_cast<QWidget*>(dropdown()), static_cast<QWidget*>(shown),
                                 screen->findChild<QWidget*>(u"nextStepButton"_s)}) {
            // Positions are taken relative to the viewport, whatever the nesting of the widget.
            // QRect::right() is the last pixel inside, so in a viewport 800 wide a control may
            // reach 799, and the comparison is strict.
            const QRect area(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
            QVERIFY2(area.left() >= 0 && area.right() < scroll->viewport()->width(), qPrintable(control->objectName()));
        }
    }

    // The rows fix the rule: the path is cut at backslashes, more than two parts become "..." and
    // the last two, and parts are joined with forward slashes. "C:\\Photos" has just two and keeps
    // both. "C:\\" ends in an empty second part, which gives "C:/". A path without backslashes is
    // one part and stays whole, however many forward slashes it has.
    void shortDestinationPath_data() {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("shown");
        QTest::newRow("four parts") << u"C:\\Data\\Family\\Photos"_s << u".../Family/Photos"_s;
        QTest::newRow("five parts") << u"D:\\a\\b\\Family\\Photos"_s << u".../Family/Photos"_s;
        QTest::newRow("network share") << u"\\\\server\\share\\photos"_s << u".../share/photos"_s;
        QTest::newRow("no backslash") << u"/home/ana/Photos"_s << u"/home/ana/Photos"_s;
        QTest::newRow("two parts") << u"C:\\Photos"_s << u"C:/Photos"_s;
        QTest::newRow("drive root") << u"C:\\"_s << u"C:/"_s;
        QTest::newRow("three parts") << u"C:\\Data\\Photos"_s << u".../Data/Photos"_s;
    }

    void shortDestinationPath() {
        QFETCH(QString, destination);
        QFETCH(QString, shown);
        QCOMPARE(MySelectOrganization::_simplifyDestinationPath(destination), shown);
        MySelectOrganization* screen = open(makeJob(destination));
        // The form without arguments works on the job's own destination and must agree with the
        // static one. The label is compared by fullText, since its visible text may also be cut to
        // fit.
        QCOMPARE(screen->_simplifyDestinationPath(), shown);
        QCOMPARE(screen->findChild<ElidedLabel*>(u"exampleDestination"_s)->fullText(), shown);
    }

    void followsTheLanguageAtOnce() {
        MySelectOrganization* screen = open(makeJob());
        dropdown()->setCurrentIndex(1);
        m_wizard.setLanguage(u"es"_s);
        const AppLocalizations& spanish = textsIn(u"es"_s);
        QCOMPARE(screen->title(), spanish.pageSelectOrganizationTitle());
        QCOMPARE(dropdown()->currentText(), spanish.pageSelectOrganizationDropdownValues(u"yearMonth"_s));
        QCOMPARE(dropdown()->itemText(5), spanish.pageSelectOrganizationDropdownValues(u"day"_s));
        QCOMPARE(screen->findChild<QLabel*>(u"dateFormatLabel"_s)->text(), spanish.pageSelectOrganizationDateFormat());
        QCOMPARE(captureDateBox()->text(), spanish.pageSelectOrganizationCaptureDate());
        // The label holds rich text, so the translated ending has to be escaped before comparing;
        // an ampersand or angle bracket in a translation would otherwise not match.
        QVERIFY(screen->findChild<QLabel*>(u"exampleSentence"_s)
                    ->text()
                    .endsWith(u"</b>"_s + spanish.pageSelectOrganizationWillBe().toHtmlEscaped()));
        QCOMPARE(screen->selectedOrganization(), u"yearMonth"_s);
    }

    // Keys go to whichever widget has the focus, so each step relies on the one before and the
    // order of the Tab stops is itself under test.
    void worksFromTheKeyboard() {
        MySelectOrganization* screen = open(makeJob());
        screen->titleBar()->backButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dropdown());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(screen->selectedOrganization(), u"yearMonth"_s);
        // One Tab leads from the list to the box, and one more to the undated choices, which can
        // take the focus only because the box has just been ticked: Tab passes over disabled
        // widgets.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), captureDateBox());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(screen->fileManager->dateSource, DateSource::captureDate);
        // The choices for undated files, now open: the arrow keys move between them.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), choice(u"undatedByFileTimesButton"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(choice(u"undatedSkipButton"_s)->isChecked());
        QCOMPARE(screen->fileManager->undatedFiles.rule, UndatedFiles::Rule::skip);
        // The three choices are a single Tab stop, and with the skip rule the folder's name stays
        // disabled, so the next stop is Continue.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QPushButton*>(u"nextStepButton"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(m_wizard.top<MyMove>());
        QCOMPARE(screen->fileManager->organization, DateLayout::yearMonth);
    }

private:
    // Hands the screen to the navigator and makes it the top one, which the lookups below depend
    // on. The returned pointer is for looking at the screen: no test deletes it.
    MySelectOrganization* open(const std::shared_ptr<FileManager>& job) {
        auto* screen = new MySelectOrganization(job);
        m_wizard.navigator()->push(screen);
        return screen;
    }

    // Searched for anew at each call, on the top screen. Once another screen covers this one,
    // findChild may give null, so the tests use these helpers only while the organization screen
    // is on top.
    QCheckBox* captureDateBox() const {
        return m_wizard.navigator()->topScreen()->findChild<QCheckBox*>(u"captureDateCheckBox"_s);
    }

    // Asks for the common button class, so the tests do not depend on which kind of button the
    // screen uses.
    QAbstractButton* choice(const QString& name) const {
        return m_wizard.navigator()->topScreen()->findChild<QAbstractButton*>(name);
    }

    QLineEdit* folderName() const {
        return m_wizard.navigator()->topScreen()->findChild<QLineEdit*>(u"undatedFolderName"_s);
    }

    QComboBox* dropdown() const {
        return m_wizard.navigator()->topScreen()->findChild<QComboBox*>(u"dateFormatDropdown"_s);
    }

    // One fixture serves the whole class, set up by init and taken down by cleanup around each
    // test.
    WizardFixture m_wizard;
};

// Provides main with a QApplication, which widgets need, and runs the slots above. The generated
// .moc is included after it because a class with Q_OBJECT declared in a .cpp file needs its
// meta-object code in the same unit.
QTEST_MAIN(TestSelectOrganization)
#include "test_select_organization.moc"
