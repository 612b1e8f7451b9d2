#include "app/restartable_root.h"
#include "app_root.h"
#include "common/icons.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "common/title_bar.h"
#include "language_texts.h"
#include "localization/app_localizations.h"
#include "manager/run/organize_run.h"
#include "manager/scan/file_presentation.h"
#include "run_fixture.h"
#include "screens/complete.h"
#include "screens/moving.h"
#include "screens/moving_details.h"
#include "shown_text.h"
#include "small_disk.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace runfixture;

Q_DECLARE_METATYPE(MoveOption)
Q_DECLARE_METATYPE(MyMoving::StopAnswer)

namespace {
const QDate may17(2024, 5, 17);
const QDate june3(2024, 6, 3);

// Four files in catalogue order a.jpg, b.jpg (one folder down), c.png, d.png.
QList<TreeFile> fourFiles() {
    return {
        {u"a.jpg"_s, "first", may17},
        {u"trip/b.jpg"_s, "second", may17},
        {u"c.png"_s, "third", june3},
        {u"trip/d.png"_s, "fourth", june3},
    };
}
} // namespace

class TestMoving final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyTestTheme(); }

    void init() {
        QVERIFY(m_origin.isValid() && m_destination.isValid());
        m_originPath = m_origin.path() + u"/origin"_s;
        m_destinationPath = m_destination.path() + u"/destination"_s;
        QVERIFY(QDir().mkpath(m_originPath) && QDir().mkpath(m_destinationPath));
        m_root = makeShownRoot(RootWindow::Exposed);
        QVERIFY(m_root);
    }

    void cleanup() {
        m_gate.reset(); // lets a held run go on, so the window can wait for it
        MyMoving::setNextStopAnswer(std::nullopt);
        MyMoving::setPauseBeforeSummary(MyMoving::pauseBeforeSummaryMs);
        m_root.reset();
        // A run whose window went on finishing its file in hand: the folders are removed, and the next
        // test's run starts, once it has ended.
        OrganizeRun::finishedRunsJoined();
        QVERIFY(QDir(m_originPath).removeRecursively() && QDir(m_destinationPath).removeRecursively());
    }

    void showsTheRunOfEachOption_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("progressLine");
        QTest::addColumn<char16_t>("icon");
        QTest::newRow("copy") << MoveOption::copy << u"Copy files"_s << u"Copying files..."_s << MaterialIcon::copy;
        QTest::newRow("move") << MoveOption::move << u"Move files"_s << u"Moving files..."_s << MaterialIcon::move;
    }

    void showsTheRunOfEachOption() {
        QFETCH(MoveOption, option);
        QFETCH(QString, title);
        QFETCH(QString, progressLine);
        QFETCH(char16_t, icon);
        QVERIFY(writeTree(m_originPath, fourFiles()));
        m_gate = std::make_unique<RunGate>();
        MyMoving* moving = push(scannedJob(m_originPath, m_destinationPath, option));

        // Before the run has counted its files.
        QCOMPARE(counter(moving), u"0/0"_s);
        QCOMPARE(currentPath(moving)->toolTip(), u"-"_s);
        QCOMPARE(bar(moving)->value(), bar(moving)->minimum());

        QCOMPARE(moving->title(), title);
        QVERIFY(!moving->showsBackArrow());
        QCOMPARE(moving->findChild<QLabel*>(u"movingProgressLine"_s)->text(), progressLine);
        auto* iconLabel = moving->findChild<QLabel*>(u"movingIcon"_s);
        QCOMPARE(iconLabel->text(), MaterialIcons::text(icon));
        QCOMPARE(iconLabel->size(), QSize(50, 50));
        for (const QString& name : {u"movingProgressLine"_s, u"movingCounter"_s, u"movingCurrentPath"_s})
            QCOMPARE(QFontInfo(moving->findChild<QLabel*>(name)->font()).pixelSize(), 20);
        QCOMPARE(bar(moving)->height(), 20);
        QVERIFY(!bar(moving)->isTextVisible());
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(bar(moving));
        QCOMPARE(access->role(), QAccessible::ProgressBar);
        QCOMPARE(access->text(QAccessible::Name), progressLine.chopped(3));
        // The icon is a picture without a name, not its private-use character.
        QAccessibleInterface* glyph = QAccessible::queryAccessibleInterface(iconLabel);
        QCOMPARE(glyph->role(), QAccessible::Graphic);
        QCOMPARE(glyph->text(QAccessible::Name), QString());
        // One button: Stop.
        QList<QAbstractButton*> shown;
        for (QAbstractButton* button : moving->findChildren<QAbstractButton*>()) {
            if (button->isVisible())
                shown.append(button);
        }
        QCOMPARE(shown, QList<QAbstractButton*>{stopButton(moving)});
        QCOMPARE(stopButton(moving)->text(), u"Stop"_s);
        QVERIFY(stopButton(moving)->isEnabled());
    }

    void countsEachFileAndFillsTheBar_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::newRow("copy") << MoveOption::copy;
        QTest::newRow("move") << MoveOption::move;
    }

    void countsEachFileAndFillsTheBar() {
        QFETCH(MoveOption, option);
        QVERIFY(writeTree(m_originPath, fourFiles()));
        m_gate = std::make_unique<RunGate>();
        MyMoving* moving = push(scannedJob(m_originPath, m_destinationPath, option));
        const QStringList targets{
            m_destinationPath + u"/2024/05/17/a.jpg"_s,
            m_destinationPath + u"/2024/05/17/b.jpg"_s,
            m_destinationPath + u"/2024/06/03/c.png"_s,
            m_destinationPath + u"/2024/06/03/d.png"_s,
        };
        int previousFill = -1;
        for (int file = 1; file <= 4; ++file) {
            // The file has started and is held before it is placed.
            QTRY_COMPARE(counter(moving), u"%1/4"_s.arg(file));
            QCOMPARE(m_gate->started(), file);
            QCOMPARE(currentPath(moving)->toolTip(), targets[file - 1]);
            QCOMPARE(moving->progress().processed, file);
            QCOMPARE(moving->progress().total, 4);
            QVERIFY(bar(moving)->value() > previousFill);
            previousFill = bar(moving)->value();
            // A screen reader reads the counter's numbers.
            QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(bar(moving))->valueInterface();
            QCOMPARE(value->currentValue().toInt(), file);
            QCOMPARE(value->maximumValue().toInt(), 4);
            QCOMPARE(bar(moving)->text(), u"%1/4"_s.arg(file));
            QVERIFY(!QFileInfo::exists(targets[file - 1]));
            m_gate->allow();
        }
        // Full from the start of the last file.
        QCOMPARE(bar(moving)->value(), bar(moving)->maximum());

        QTRY_VERIFY(moving->isRunFinished());
        QCOMPARE(counter(moving), u"4/4"_s);
        QCOMPARE(bar(moving)->value(), bar(moving)->maximum());
        // The summary follows after a pause, on top of the moving screen, which stays beneath it.
        QCOMPARE(navigator()->topScreen(), moving);
        QTRY_VERIFY(qobject_cast<MyComplete*>(navigator()->topScreen()));
        auto* complete = qobject_cast<MyComplete*>(navigator()->topScreen());
        QCOMPARE(navigator()->screens().at(navigator()->depth() - 2), moving);
        QCOMPARE(complete->total, 4);
        QCOMPARE(complete->numberFailed(), 0);
        QCOMPARE(complete->fileManager, moving->fileManager);
        for (const QString& target : targets)
            QVERIFY2(QFileInfo::exists(target), qPrintable(target));
    }

    // Real files of 1, 2, 3 and 4 MB copied for real: as each file starts, the bytes of those before it
    // are done. A screen reader is told the whole progress (the line's accessible name, sent as an alert)
    // at most every ten seconds, and at the end: so short a run is told once, at its end.
    void showsTheBytesOfTheFilesDone() {
        const qint64 mb = 1024 * 1024;
        QVERIFY(writeTree(m_originPath, {{u"a.jpg"_s, QByteArray(mb, 'a'), may17},
                                         {u"b.jpg"_s, QByteArray(2 * mb, 'b'), may17},
                                         {u"c.jpg"_s, QByteArray(3 * mb, 'c'), may17},
                                         {u"d.jpg"_s, QByteArray(4 * mb, 'd'), may17}}));
        QElapsedTimer clock;
        clock.start();
        m_gate = std::make_unique<RunGate>();
        MyMoving* moving = push(scannedJob(m_originPath, m_destinationPath));
        auto* transfer = moving->findChild<QLabel*>(u"movingTransfer"_s);
        QVERIFY(transfer);
        const AppLocalizations& texts = AppLocalizations::of(moving);
        const QLocale locale(texts.languageCode());
        const auto bytesOf = [&](qint64 done) {
            return texts.pageMovingBytesOf(bytesToSize(done, locale), bytesToSize(10 * mb, locale));
        };

        qint64 done = 0;
        for (int file = 1; file <= 4; ++file) {
            QTRY_COMPARE(counter(moving), u"%1/4"_s.arg(file));
            QTRY_VERIFY2(transfer->text().startsWith(bytesOf(done)), qPrintable(transfer->text()));
            QCOMPARE(moving->progress().bytesDone, done);
            QCOMPARE(moving->progress().bytesTotal, 10 * mb);
            if (clock.elapsed() < MyMoving::announcementIntervalMs)
                QCOMPARE(transfer->accessibleName(), QString());
            m_gate->allow();
            done += file * mb;
        }
        QTRY_VERIFY(moving->isRunFinished());
        QVERIFY2(transfer->text().startsWith(bytesOf(10 * mb)), qPrintable(transfer->text()));
        QVERIFY2(!transfer->text().contains(texts.pageMovingLeftUnderAMinute()), "no time left once all is done");
        const QString told = transfer->accessibleName();
        QVERIFY2(told.startsWith(texts.pageMovingFilesOf(u"4"_s, u"4"_s) + u" · "_s + bytesOf(10 * mb)),
                 qPrintable(told));
        QCOMPARE(QAccessible::queryAccessibleInterface(transfer)->role(), QAccessible::AlertMessage);
    }

    void timeLeftIsWordedAsAnEstimate_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        const AppLocalizations& texts = textsIn(u"en"_s);
        QTest::newRow("under a minute") << qint64(59) << texts.pageMovingLeftUnderAMinute();
        QTest::newRow("a minute and a half is about a minute") << qint64(89) << texts.pageMovingLeftAboutAMinute();
        QTest::newRow("from ninety seconds, about two minutes") << qint64(90) << texts.pageMovingLeftMinutes(u"2"_s);
        QTest::newRow("59 and a half minutes are an hour") << qint64(3570) << texts.pageMovingLeftHours(u"1"_s, u"0"_s);
        QTest::newRow("hours and minutes")
            << qint64(2 * 3600 + 14 * 60 + 40) << texts.pageMovingLeftHours(u"2"_s, u"15"_s);
    }

    void timeLeftIsWordedAsAnEstimate() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(timeLeftText(textsIn(u"en"_s), QLocale(u"en"_s), seconds), text);
    }

    void pathsThatLookLikeMarkupAreShownAsTheyAre_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : markupLikeNames())
            QTest::newRow(qPrintable(name)) << name;
    }

    void pathsThatLookLikeMarkupAreShownAsTheyAre() {
        QFETCH(QString, name);
        QVERIFY(writeTree(m_originPath, {{name, "content", may17}}));
        m_gate = std::make_unique<RunGate>();
        MyMoving* moving = push(scannedJob(m_originPath, m_destinationPath));
        QTRY_COMPARE(m_gate->started(), 1);
        const QString target = m_destinationPath + u"/2024/05/17/"_s + name;
        QTRY_COMPARE(shownToolTip(currentPath(moving)->toolTip()), target);
        QCOMPARE(currentPath(moving)->textFormat(), Qt::PlainText);
        QVERIFY(target.endsWith(shownText(currentPath(moving)).section(u'…', -1)));
        m_gate->openAll();
        QTRY_VERIFY(moving->isRunFinished());
    }

    void runWithNoSelectedFile() {
        QVERIFY(writeTree(m_originPath, fourFiles()));
        auto job = scannedJob(m_originPath, m_destinationPath, MoveOption::move, true);
        for (const QString& extension : job->filesByExtension.keys()) {
            for (const FileRecordPtr& record : job->filesByExtension.value(extension)->files)
                record->selected = false;
        }
        MyMoving* moving = push(job);
        QTRY_VERIFY(moving->isRunFinished());
        QCOMPARE(counter(moving), u"0/0"_s);
        QCOMPARE(currentPath(moving)->toolTip(), u"-"_s);
        QCOMPARE(bar(moving)->value(), bar(moving)->minimum());
        QCOMPARE(navigator()->topScreen(), moving);

        QTRY_VERIFY(qobject_cast<MyComplete*>(navigator()->topScreen()));
        auto* complete = qobject_cast<MyComplete*>(navigator()->topScreen());
        QCOMPARE(complete->total, 0);
        QCOMPARE(complete->numberPlaced(), 0);
        QCOMPARE(complete->numberFailed(), 0);
        QVERIFY(complete->findChild<QLabel*>(u"resultCheckIcon"_s));
        QVERIFY(!complete->findChild<QPushButton*>(u"showErrorFilesButton"_s));
        // Nothing moved; the removal of emptied folders ran and found every folder still holding files.
        QCOMPARE(QDir(m_destinationPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(QFileInfo::exists(m_originPath + u"/trip/b.jpg"_s));
    }

    void refusesEveryBackRequest() {
        QVERIFY(writeTree(m_originPath, fourFiles()));
        m_gate = std::make_unique<RunGate>();
        MyMoving* moving = push(scannedJob(m_originPath, m_destinationPath));
        QTRY_COMPARE(m_gate->started(), 1);
        const int depth = navigator()->depth();

        QTest::keyClick(m_root.get(), Qt::Key_Escape);
        QTest::keyClick(m_root.get(), Qt::Key_Left, Qt::AltModifier);
        QVERIFY(!navigator()->requestBack());
        QCOMPARE(navigator()->topScreen(), moving);
        QCOMPARE(navigator()->depth(), depth);
        QVERIFY(!moving->titleBar()->isBackArrowVisible());
    }

    void longTargetIsElidedInTheMiddle() {
        QVERIFY(writeTree(m_originPath, {{u"holiday-picture.jpg"_s, "x", may17}}));
        const QString destination = m_destinationPath + u"/a-folder-with-a-rather-long-name"_s.repeated(6);
        QVERIFY(QDir().mkpath(destination));
        m_gate = std::make_unique<RunGate>();
        m_root->resize(640, 480);
        MyMoving* moving = push(scannedJob(m_originPath, destination));
        QTRY_COMPARE(m_gate->started(), 1);
        const QString target = destination + u"/2024/05/17/holiday-picture.jpg"_s;
        // The start and the name stay readable, the middle gives way; the tooltip has it all.
        QTRY_COMPARE(currentPath(moving)->toolTip(), target);
        QLabel* shown = currentPath(moving);
        QTRY_VERIFY(shown->text().contains(QChar(0x2026)));
        QVERIFY(shown->text().endsWith(u"holiday-picture.jpg"_s));
        QVERIFY(shown->text().startsWith(m_destinationPath.left(5)));
        QVERIFY(shown->fontMetrics().horizontalAdvance(shown->text()) <= shown->contentsRect().width());
        // The path never widens the window; a wider window shows it whole.
        QCOMPARE(m_root->width(), 640);
        m_root->resize(qMax(1280, shown->fontMetrics().horizontalAdvance(target) + 400), 720);
        QTRY_COMPARE(shown->text(), target);
    }

    void aFileGoneSinceTheScanReachesTheSummary() {
        QVERIFY(writeTree(m_originPath, fourFiles()));
        auto job = scannedJob(m_originPath, m_destinationPath);
        QVERIFY(QFile::remove(m_originPath + u"/c.png"_s));
        MyMoving* moving = push(job);
        QTRY_VERIFY(qobject_cast<MyComplete*>(navigator()->topScreen()));
        auto* complete = qobject_cast<MyComplete*>(navigator()->topScreen());
        QCOMPARE(moving->progress().errors.size(), 1);
        QCOMPARE(complete->total, 4);
        QCOMPARE(complete->numberPlaced(), 3);
        QCOMPARE(complete->numberFailed(), 1);
        QCOMPARE(*complete->errors, moving->progress().errors);
        const FileFailure& failure = complete->errors->first();
        QCOMPARE(failure.source, m_originPath + u"/c.png"_s);
        QVERIFY(failure.text().startsWith(u"Cannot copy file to '"_s + m_destinationPath + u"/2024/06/03/c.png'"_s));
    }

    // Closing the window during the run.
    void closeDuringTheRun_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::addColumn<MyMoving::StopAnswer>("answer");
        QTest::addColumn<bool>("throughTheDialog");
        QTest::newRow("copy, keep going, scripted") << MoveOption::copy << MyMoving::StopAnswer::keepGoing << false;
        QTest::newRow("copy, stop, scripted") << MoveOption::copy << MyMoving::StopAnswer::stop << false;
        QTest::newRow("move, stop, scripted") << MoveOption::move << MyMoving::StopAnswer::stop << false;
        QTest::newRow("copy, keep going, dialog") << MoveOption::copy << MyMoving::StopAnswer::keepGoing << true;
        QTest::newRow("move, stop, dialog") << MoveOption::move << MyMoving::StopAnswer::stop << true;
    }

    void closeDuringTheRun() {
        QFETCH(MoveOption, option);
        QFETCH(MyMoving::StopAnswer, answer);
        QFETCH(bool, throughTheDialog);
        const QList<TreeFile> files = fourFiles();
        QVERIFY(writeTree(m_originPath, files));
        // A summary that a stopped run pushed wrongly would come with no pause.
        MyMoving::setPauseBeforeSummary(0);
        m_gate = std::make_unique<RunGate>();
        MyMoving* moving = push(scannedJob(m_originPath, m_destinationPath, option));
        m_gate->allow(1);
        QTRY_COMPARE(m_gate->started(), 2); // the first file is placed, the second is in flight

        if (!throughTheDialog)
            MyMoving::setNextStopAnswer(answer);
        QVERIFY(!m_root->close());
        QVERIFY(m_root->isVisible());
        if (throughTheDialog) {
            QMessageBox* question = moving->stopQuestion();
            QVERIFY(question);
            QTRY_VERIFY(question->isVisible());
            QCOMPARE(question->windowTitle(), u"Stop the process?"_s);
            QCOMPARE(question->text(), u"Files are still being placed. If you close Plivra now, it stops after "
                                       u"the current file, and the files not yet placed stay where they are."_s);
            auto* keepGoing = question->findChild<QPushButton*>(u"keepGoingButton"_s);
            auto* stop = question->findChild<QPushButton*>(u"stopButton"_s);
            QCOMPARE(keepGoing->text(), u"Keep going"_s);
            QCOMPARE(stop->text(), u"Stop"_s);
            QCOMPARE(question->defaultButton(), keepGoing);
            // A second close while it is open asks nothing more.
            QVERIFY(!m_root->close());
            QCOMPARE(moving->stopQuestion(), question);
            QTest::mouseClick(answer == MyMoving::StopAnswer::stop ? stop : keepGoing, Qt::LeftButton);
            QTRY_VERIFY(!moving->stopQuestion());
        }
        QVERIFY(m_root->isVisible()); // the file in flight is still held

        m_gate->openAll();
        if (answer == MyMoving::StopAnswer::keepGoing) {
            QTRY_VERIFY(qobject_cast<MyComplete*>(navigator()->topScreen()));
            QVERIFY(m_root->isVisible());
            for (const TreeFile& file : files)
                QVERIFY(QFileInfo::exists(m_destinationPath + u'/' + targetOf(file)));
            return;
        }
        QTRY_VERIFY(!m_root->isVisible());
        QVERIFY(moving->isRunFinished());
        // The run stopped after the file in flight: no summary, and every file whole in one place.
        QCoreApplication::processEvents();
        QCOMPARE(navigator()->topScreen(), moving);
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString origin = m_originPath + u'/' + files[i].relativePath;
            const QString target = m_destinationPath + u'/' + targetOf(files[i]);
            const bool placed = i < 2;
            QVERIFY2(QFileInfo::exists(target) == placed, qPrintable(target));
            if (placed)
                QCOMPARE(readFile(target), files[i].content);
            const bool originKept = !placed || option == MoveOption::copy;
            QVERIFY2(QFileInfo::exists(origin) == originKept, qPrintable(origin));
            if (originKept)
                QCOMPARE(readFile(origin), files[i].content);
        }
    }

    // The run ends while the question is on screen: the question goes, the summary comes, the window stays.
    void aRunThatEndsClosesTheQuestion() {
        QVERIFY(writeTree(m_originPath, fourFiles()));
        MyMoving::setPauseBeforeSummary(0);
        m_gate = std::make_unique<RunGate>();
        MyMoving* moving = push(scannedJob(m_originPath, m_destinationPath));
        m_gate->allow(1);
        QTRY_COMPARE(m_gate->started(), 2);
        QVERIFY(!m_root->close());
        QPointer<QMessageBox> question = moving->stopQuestion();
        QVERIFY(question);
        QTRY_VERIFY(question->isVisible());

        m_gate->openAll();
        QTRY_VERIFY(moving->isRunFinished());
        QTRY_VERIFY(!question);
        QTRY_VERIFY(qobject_cast<MyComplete*>(navigator()->topScreen()));
        QVERIFY(m_root->isVisible());
        // Closing now closes at once.
        QVERIFY(m_root->close());
    }

    void closeAfterTheRunClosesAtOnce() {
        QVERIFY(writeTree(m_originPath, fourFiles()));
        MyMoving* moving = push(scannedJob(m_originPath, m_destinationPath));
        QTRY_VERIFY(moving->isRunFinished());
        QVERIFY(m_root->close());
        QVERIFY(!moving->stopQuestion());
        QVERIFY(!m_root->isVisible());
    }

    // The Stop button ends the run after the file in hand; the summary then counts what was placed and
    // the files never reached, which stay where they were. The window stays open.
    void theStopButtonEndsTheRunAndKeepsTheSummary_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::newRow("copy") << MoveOption::copy;
        QTest::newRow("move") << MoveOption::move;
    }

    void theStopButtonEndsTheRunAndKeepsTheSummary() {
        QFETCH(MoveOption, option);
        const QList<TreeFile> files = fourFiles();
        QVERIFY(writeTree(m_originPath, files));
        MyMoving::setPauseBeforeSummary(0);
        m_gate = std::make_unique<RunGate>();
        MyMoving* moving = push(scannedJob(m_originPath, m_destinationPath, option));
        m_gate->allow(1);
        QTRY_COMPARE(m_gate->started(), 2); // the first file is placed, the second is in hand

        QTest::mouseClick(stopButton(moving), Qt::LeftButton);
        QVERIFY(!stopButton(moving)->isEnabled());
        QCOMPARE(stopButton(moving)->text(), u"Stopping after the current file…"_s);
        QVERIFY(!moving->stopQuestion()); // the button asks nothing: it only stops
        m_gate->openAll();

        QTRY_VERIFY(qobject_cast<MyComplete*>(navigator()->topScreen()));
        auto* complete = qobject_cast<MyComplete*>(navigator()->topScreen());
        QVERIFY(m_root->isVisible());
        QCOMPARE(complete->total, 2);
        QCOMPARE(complete->numberPlaced(), 2);
        QCOMPARE(complete->notReachedByStop(), 2);
        QCOMPARE(complete->findChild<QLabel*>(u"countNumber"_s)->text(), u"2"_s);
        QCOMPARE(complete->findChild<QLabel*>(u"stoppedLabel"_s)->text(), u"Not placed (stopped): "_s);
        QCOMPARE(complete->findChild<QLabel*>(u"stoppedNumber"_s)->text(), u"2"_s);
        QCOMPARE(complete->findChild<QLabel*>(u"errorNumber"_s)->text(), u"0"_s);
        for (qsizetype i = 0; i < files.size(); ++i) {
            const bool placed = i < 2;
            QCOMPARE(QFileInfo::exists(m_destinationPath + u'/' + targetOf(files[i])), placed);
            QCOMPARE(QFileInfo::exists(m_originPath + u'/' + files[i].relativePath),
                     !placed || option == MoveOption::copy);
        }
    }

    // A stop during a large file ends its copy between blocks: the summary follows at once, the file
    // stays whole where it was and nothing of its copy is left in the destination.
    void theStopButtonEndsALargeFileBetweenBlocks() {
        // A move to another file system copies on the run's own thread, where the gate holds it.
        const QString other = m_origin.path() + u"/other-disk"_s;
        SmallDisk disk(other, "96m");
        if (!disk.isMounted())
            QSKIP("cannot mount a second file system here (needs root)");
        const QByteArray large(qsizetype(40) << 20, 'v');
        QVERIFY(writeTree(other, {{u"a.jpg"_s, "first", may17}, {u"video.jpg"_s, large, may17}}));
        MyMoving::setPauseBeforeSummary(0);
        m_gate = std::make_unique<RunGate>();
        MyMoving* moving = push(scannedJob(other, m_destinationPath, MoveOption::move));
        m_gate->allow(1);
        QTRY_COMPARE(m_gate->started(), 2);

        QTest::mouseClick(stopButton(moving), Qt::LeftButton);
        m_gate->openAll();

        QTRY_VERIFY(qobject_cast<MyComplete*>(navigator()->topScreen()));
        auto* complete = qobject_cast<MyComplete*>(navigator()->topScreen());
        QCOMPARE(complete->numberPlaced(), 1);
        QCOMPARE(complete->notReachedByStop(), 1);
        QCOMPARE(complete->numberFailed(), 0);
        QCOMPARE(readFile(other + u"/video.jpg"_s), large);
        QCOMPARE(QDir(m_destinationPath + u"/2024/05/17"_s)
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"a.jpg"_s});
    }

private:
    Navigator* navigator() const { return m_root->app()->navigator(); }
    static QPushButton* stopButton(MyMoving* moving) { return moving->findChild<QPushButton*>(u"movingStopButton"_s); }

    MyMoving* push(std::shared_ptr<FileManager> job) {
        auto* moving = new MyMoving(std::move(job));
        navigator()->push(moving);
        return moving;
    }

    static QString counter(MyMoving* moving) { return moving->findChild<QLabel*>(u"movingCounter"_s)->text(); }
    static QLabel* currentPath(MyMoving* moving) { return moving->findChild<QLabel*>(u"movingCurrentPath"_s); }
    static QProgressBar* bar(MyMoving* moving) { return moving->findChild<QProgressBar*>(u"movingProgressBar"_s); }

    static QString targetOf(const TreeFile& file) {
        return file.modified.toString(u"yyyy/MM/dd/"_s) + QFileInfo(file.relativePath).fileName();
    }

    QTemporaryDir m_origin;
    QTemporaryDir m_destination;
    QString m_originPath;
    QString m_destinationPath;
    std::unique_ptr<RestartableRoot> m_root;
    std::unique_ptr<RunGate> m_gate;
};

QTEST_MAIN(TestMoving)
#include "test_moving.moc"
