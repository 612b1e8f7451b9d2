/*
 * Drives the file selection screen with jobs built in memory; the paths are mere text and no file
 * is read or written. Each test pushes a MySelectFiles through open() or openJob(), gets a group's
 * card from the list, and works it by mouse, by keys, by direct calls or through the accessibility
 * interfaces. It then compares what the card shows with the records and totals of the shared
 * FileManager, since the two must agree after each change. Cards exist just for the groups on
 * view, so showGroup() brings a group there first, while cardOf() reports whether its card exists
 * now. Two large jobs put bounds on the number of widgets.
 */
#include "wizard_fixture.h"

#include "common/icons.h"
#include "common/title_bar.h"
#include "language_texts.h"
#include "manager/scan/file_presentation.h"
#include "screens/files_table.h"
#include "screens/files_table_list.h"
#include "screens/files_table_view.h"
#include "screens/select_files.h"
#include "screens/select_organization.h"
#include "shown_text.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
// Groups of `sizes.size()` files named <ext>-<n>.<ext> with those sizes, in the order given.
struct GroupShape {
    // Serves as the group's key, as the start of each file name and as its suffix. Case counts:
    // JPG and jpg are two groups.
    QString extension;
    QList<qint64> sizes;
};

// Gives 100, 200, 300 and so on. The sizes all differ, so a group's total tells which files are
// ticked: ten files make 5500, and without the first two 5200. A count of zero gives an empty
// list.
QList<qint64> sizesUpTo(int count) {
    QList<qint64> sizes;
    for (int i = 1; i <= count; ++i)
        sizes.append(i * 100);
    return sizes;
}

// Makes a job ready for the screen, its groups in the order given. An empty list gives a job
// without groups, which several tests then fill with records of their own.
std::shared_ptr<FileManager> makeJob(const QList<GroupShape>& groups) {
    auto job = std::make_shared<FileManager>();
    job->originPath = u"/origin"_s;
    job->destinationPath = u"/destination"_s;
    job->validDestination = true;
    for (const GroupShape& shape : groups) {
        QList<FileRecordPtr> records;
        // The first arg() fills both places marked %1 and the second fills %2, counted from one:
        // jpg with index 0 becomes /origin/jpg-1.jpg.
        for (qsizetype i = 0; i < shape.sizes.size(); ++i)
            records.append(makeRecord(u"/origin/%1-%2.%1"_s.arg(shape.extension).arg(i + 1), shape.sizes.at(i)));
        job->filesByExtension.insert(shape.extension, makeGroup(records));
    }
    return job;
}

// A short page hides the rows it does not use. isVisibleTo() asks whether a box is hidden within
// the card, whatever the state of the window around it, so the count depends on the page alone.
int visibleRows(const FilesTableCard* card) {
    int rows = 0;
    for (const QCheckBox* check : card->findChildren<QCheckBox*>(u"fileCheck"_s))
        rows += check->isVisibleTo(card) ? 1 : 0;
    return rows;
}

// Reads fullText() because text() may hold a name cut to the width of the label. The names come in
// the order in which the labels were created, which the tests take as the order of the rows.
QStringList shownNames(const FilesTableCard* card) {
    QStringList names;
    for (const ElidedLabel* name : card->findChildren<ElidedLabel*>(u"fileName"_s)) {
        if (name->isVisibleTo(card))
            names.append(name->fullText());
    }
    return names;
}

// For labels the card is known to have: the name must match a QLabel inside it, as the result of
// findChild() is used directly.
QString text(const FilesTableCard* card, const QString& name) {
    return card->findChild<QLabel*>(name)->text();
}

// Widgets given to deleteLater() remain children until their event is handled. Sending those
// events first keeps cards that were just dropped out of the count.
int widgetCount(const QWidget* screen) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return static_cast<int>(screen->findChildren<QWidget*>().size());
}
} // namespace

class TestSelectFiles final : public QObject {
    Q_OBJECT

private slots:
    void init() { m_wizard.setUp(); }
    void cleanup() { m_wizard.tearDown(); }

    void showsOneTableForEachGroupInCatalogueOrder() {
        MySelectFiles* screen =
            open({{u"png"_s, {1}}, {u"JPG"_s, {2}}, {u"mp4"_s, {3}}, {u"jpg"_s, {4}}, {u"pdf"_s, {5}}});
        QCOMPARE(screen->title(), u"Select files"_s);
        QCOMPARE(screen->findChild<QLabel*>(u"selectFilesInfo"_s)->text(), u"Select the files to be organized"_s);
        // The order is that of insertion, not of the alphabet, and JPG stays apart from jpg.
        QCOMPARE(screen->shownGroups().keys(), (QStringList{u"png"_s, u"JPG"_s, u"mp4"_s, u"jpg"_s, u"pdf"_s}));
        FilesTableList* list = screen->list();
        QCOMPARE(list->groupCount(), 5);
        const QStringList extensions{u".png"_s, u".JPG"_s, u".mp4"_s, u".jpg"_s, u".pdf"_s};
        // The icon follows the extension as written: jpg gets the image glyph, while JPG falls to
        // the general file glyph. Here pdf shares the image glyph.
        const QList<char16_t> glyphs{MaterialIcon::image, MaterialIcon::insertDriveFile, MaterialIcon::videocam,
                                     MaterialIcon::image, MaterialIcon::image};
        // Below any real position, so a first card at height 0 passes the check in the loop.
        int lastTop = -1;
        for (int i = 0; i < 5; ++i) {
            FilesTableCard* card = list->showGroup(i);
            QVERIFY(card);
            QCOMPARE(card->findChild<ElidedLabel*>(u"groupExtension"_s)->fullText(), extensions.at(i));
            QCOMPARE(card->findChild<QLabel*>(u"groupIcon"_s)->text(), MaterialIcons::text(glyphs.at(i)));
            // showGroup() may scroll, which shifts the cards within the list. Adding the scroll
            // value gives the place in the whole content: a card seen at 20 after scrolling by 400
            // lies at 420.
            const int top = card->mapTo(list, QPoint(0, 0)).y() + list->verticalScrollBar()->value();
            QVERIFY(top > lastTop);
            lastTop = top;
        }
        QVERIFY(screen->findChild<QPushButton*>(u"nextStepButton"_s)->isEnabled());
    }

    void pagesHoldFiveRowsAtMost_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<QStringList>("ranges");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("one file") << 1 << QStringList{u"1–1 of 1"_s} << QList<int>{1};
        QTest::newRow("3 files, one page") << 3 << QStringList{u"1–3 of 3"_s} << QList<int>{3};
        QTest::newRow("5 files, one page") << 5 << QStringList{u"1–5 of 5"_s} << QList<int>{5};
        // Twelve files fill two pages and leave two rows on the third. The number of ranges is
        // also the expected number of pages, so both lists need one entry for each page.
        QTest::newRow("12 files, three pages")
            << 12 << QStringList{u"1–5 of 12"_s, u"6–10 of 12"_s, u"11–12 of 12"_s} << QList<int>{5, 5, 2};
    }

    void pagesHoldFiveRowsAtMost() {
        QFETCH(int, files);
        QFETCH(QStringList, ranges);
        QFETCH(QList<int>, rows);
        MySelectFiles* screen = open({{u"jpg"_s, sizesUpTo(files)}});
        FilesTableCard* card = screen->list()->showGroup(0);
        QCOMPARE(card->pageCount(), ranges.size());
        auto* previous = card->findChild<QToolButton*>(u"previousPage"_s);
        auto* next = card->findChild<QToolButton*>(u"nextPage"_s);
        for (int page = 0; page < ranges.size(); ++page) {
            QCOMPARE(text(card, u"pageRange"_s), ranges.at(page));
            QCOMPARE(visibleRows(card), rows.at(page));
            // Five files to a page: page 2, counted from zero, begins with file 2 * 5 + 1,
            // jpg-11.jpg.
            QCOMPARE(shownNames(card).first(), u"jpg-%1.jpg"_s.arg(page * 5 + 1));
            QCOMPARE(previous->isEnabled(), page > 0);
            QCOMPARE(next->isEnabled(), page + 1 < ranges.size());
            // On the last page the button is off, so the loop ends there without a click.
            if (next->isEnabled())
                QTest::mouseClick(next, Qt::LeftButton);
        }
        // The table's height stays that of a full page.
        QCOMPARE(card->height(), FilesTableCard::cardHeight(qMin(files, 5)));
    }

    void ticksKeepTheGroupTotals() {
        MySelectFiles* screen = open({{u"jpg"_s, sizesUpTo(10)}});
        FilesTableCard* card = screen->list()->showGroup(0);
        // The sum of 100 to 1000 in steps of 100, the sizes of the ten files.
        const qint64 fullSize = 5500;
        QCOMPARE(text(card, u"groupCount"_s), u"10 files"_s);
        QCOMPARE(text(card, u"groupSize"_s), bytesToSize(fullSize));
        auto* selectAll = card->findChild<QCheckBox*>(u"selectAllBox"_s);
        QCOMPARE(selectAll->checkState(), Qt::Checked);

        // Untick two files of the first page: 100 and 200 bytes.
        const QList<QCheckBox*> checks = card->findChildren<QCheckBox*>(u"fileCheck"_s);
        // The boxes come in row order, so the first two belong to jpg-1.jpg and jpg-2.jpg while
        // the first page is on view.
        QTest::mouseClick(checks.at(0), Qt::LeftButton);
        QTest::mouseClick(checks.at(1), Qt::LeftButton);
        QCOMPARE(text(card, u"groupCount"_s), u"8 files"_s);
        QCOMPARE(text(card, u"groupSize"_s), bytesToSize(fullSize - 300));
        QCOMPARE(selectAll->checkState(), Qt::PartiallyChecked);
        const ExtensionGroupPtr group = screen->fileManager->filesByExtension.value(u"jpg"_s);
        QCOMPARE(group->totalFiles, 8);
        QCOMPARE(group->totalSize, fullSize - 300);
        QVERIFY(!group->files.at(0)->selected);
        QVERIFY(!group->files.at(1)->selected);

        // The box selects all (every page), then deselects all, then selects all again.
        QTest::mouseClick(selectAll, Qt::LeftButton);
        QCOMPARE(text(card, u"groupCount"_s), u"10 files"_s);
        QCOMPARE(text(card, u"groupSize"_s), bytesToSize(fullSize));
        QCOMPARE(selectAll->checkState(), Qt::Checked);
        // A click on the partly ticked box fills it, so the two files unticked above are ticked
        // again and their row boxes show it.
        QVERIFY(checks.at(0)->isChecked());
        QTest::mouseClick(selectAll, Qt::LeftButton);
        QCOMPARE(text(card, u"groupCount"_s), u"0 files"_s);
        QCOMPARE(text(card, u"groupSize"_s), u"0 Byte"_s);
        QCOMPARE(selectAll->checkState(), Qt::Unchecked);
        for (const FileRecordPtr& record : std::as_const(group->files))
            QVERIFY(!record->selected);
        QVERIFY(group->selected); // the group's own flag never changes
        QTest::mouseClick(selectAll, Qt::LeftButton);
        QCOMPARE(group->totalFiles, 10);
        QCOMPARE(group->totalSize, fullSize);

        // Unticking every file one by one ends at 0 and "0 Byte".
        for (int page = 0; page < card->pageCount(); ++page) {
            // All ten files are ticked at this point, so each click takes one away. Turning to the
            // page first is needed because the boxes stand for the files of the page on view; two
            // pages of five clicks bring 5500 down to 0.
            card->setPage(page);
            for (QCheckBox* check : card->findChildren<QCheckBox*>(u"fileCheck"_s)) {
                if (check->isVisibleTo(card))
                    QTest::mouseClick(check, Qt::LeftButton);
            }
        }
        QCOMPARE(text(card, u"groupCount"_s), u"0 files"_s);
        QCOMPARE(text(card, u"groupSize"_s), u"0 Byte"_s);
        QCOMPARE(group->totalSize, 0);
    }

    // A screen reader's Toggle action calls toggle() on the box, without a click: the job follows all the same.
    void ticksWithoutAClickReachTheJob_data() {
        QTest::addColumn<bool>("throughToggle");
        QTest::newRow("toggle(), as the Toggle action does") << true;
        // setChecked() does nothing on a box that already has the wanted state, while toggle()
        // turns it over whatever it is. Both have to reach the records.
        QTest::newRow("setChecked()") << false;
    }

    void ticksWithoutAClickReachTheJob() {
        QFETCH(bool, throughToggle);
        MySelectFiles* screen = open({{u"jpg"_s, sizesUpTo(7)}});
        FilesTableCard* card = screen->list()->showGroup(0);
        const ExtensionGroupPtr group = screen->fileManager->filesByExtension.value(u"jpg"_s);
        auto* selectAll = card->findChild<QCheckBox*>(u"selectAllBox"_s);
        QCheckBox* second = card->findChildren<QCheckBox*>(u"fileCheck"_s).at(1);
        // toggle() takes no state, so in that row the second argument is ignored. Each call below
        // must therefore ask for the opposite of what the box shows, or the two rows would part
        // ways.
        const auto set = [throughToggle](QCheckBox* box, bool checked) {
            if (throughToggle)
                box->toggle();
            else
                box->setChecked(checked);
        };

        set(second, false);
        QVERIFY(!group->files.at(1)->selected);
        QCOMPARE(group->totalFiles, 6);
        QCOMPARE(selectAll->checkState(), Qt::PartiallyChecked);
        set(second, true);
        QVERIFY(group->files.at(1)->selected);
        QCOMPARE(group->totalFiles, 7);
        QCOMPARE(selectAll->checkState(), Qt::Checked);

        // The select-all box unticks every file of every page and stays unticked.
        set(selectAll, false);
        // The select-all box writes to the records and is itself set from them. If the two fed
        // each other, the box would spring back here or leave some files ticked.
        QCOMPARE(selectAll->checkState(), Qt::Unchecked);
        QCOMPARE(group->totalFiles, 0);
        for (const FileRecordPtr& record : std::as_const(group->files))
            QVERIFY(!record->selected);
        QVERIFY(!second->isChecked());
        set(selectAll, true);
        QCOMPARE(selectAll->checkState(), Qt::Checked);
        QCOMPARE(group->totalFiles, 7);
        for (const FileRecordPtr& record : std::as_const(group->files))
            QVERIFY(record->selected);

        // Turning the page sets the boxes from the job without writing anything back.
        set(second, false);
        // Row 1 passes from jpg-2.jpg, unticked, to jpg-7.jpg, ticked, since 1 * 5 + 1 is index 6.
        // Were the new state taken for a user's tick, the total would move away from 6.
        card->setPage(1);
        QCOMPARE(group->totalFiles, 6);
        QVERIFY(group->files.at(6)->selected);
        QVERIFY(!group->files.at(1)->selected);
    }

    void tablesWorkOnTheJobsOwnRecords() {
        MySelectFiles* screen = open({{u"jpg"_s, sizesUpTo(3)}, {u"png"_s, sizesUpTo(2)}});
        const FilesByExtension& job = screen->fileManager->filesByExtension;
        for (qsizetype i = 0; i < job.size(); ++i) {
            // Identity is compared, not content. A table that worked on copies would show correct
            // ticks while the job handed to the next screen kept the old ones.
            QCOMPARE(screen->shownGroups().at(i), job.at(i));
            MyFilesTable* table = screen->tableAt(i);
            QCOMPARE(table->extensionGroup, job.at(i));
            QCOMPARE(table->fileManager, screen->fileManager);
            // Comparing addresses shows that the table refers to the screen's own map of groups
            // and not to a copy of it.
            QCOMPARE(&table->shownGroups, &screen->shownGroups());
            for (qsizetype row = 0; row < table->rowCount(); ++row)
                QCOMPARE(table->extensionGroup->files.at(row).get(), job.at(i)->files.at(row).get());
        }
        MyFilesTable* png = screen->tableAt(1);
        // The spy has to exist before the change, as it records just the signals sent after it was
        // made.
        QSignalSpy changed(png, &MyFilesTable::changed);
        FilesTableRow row = png->getRow(1);
        QCOMPARE(row.name, u"png-2.png"_s);
        QVERIFY(row.selected);
        // The row is a value with a callback inside. Calling it changes the job's record, not the
        // flag in this copy of the row.
        row.onSelectChanged(false);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!job.value(u"png"_s)->files.at(1)->selected);
        QCOMPARE(job.value(u"png"_s)->totalFiles, 1);
        // The group had 100 + 200 bytes; without png-2.png, 100 are left.
        QCOMPARE(job.value(u"png"_s)->totalSize, 100);
        // The same answer again changes nothing.
        png->setRowSelected(1, false);
        // Subtracting on each call, without looking at the present state, would bring the count to
        // 0 here.
        QCOMPARE(job.value(u"png"_s)->totalFiles, 1);
        // Three jpg files and the one png still ticked.
        QCOMPARE(screen->fileManager->getSelectedFiles().size(), 4);

        // The heading on view follows the change.
        FilesTableCard* card = screen->list()->showGroup(1);
        // The heading puts the number before one fixed word, so a single file also reads as files.
        QCOMPARE(text(card, u"groupCount"_s), u"1 files"_s);
    }

    void longNamesAreCutWithAnEllipsis() {
        const QString longName = QString(300, u'n') + u".jpg"_s;
        auto job = makeJob({});
        // Inserted by hand, because makeJob() gives its files short numbered names.
        job->filesByExtension.insert(
            u"jpg"_s, makeGroup({makeRecord(u"/origin/"_s + longName, 1), makeRecord(u"/origin/short.jpg"_s, 1)}));
        MySelectFiles* screen = openJob(job);
        FilesTableCard* card = screen->list()->showGroup(0);
        const QList<ElidedLabel*> names = card->findChildren<ElidedLabel*>(u"fileName"_s);
        // The cut depends on the label's final width, which may be settled a little after the
        // screen opens, so the check waits for it.
        QTRY_VERIFY(names.at(0)->text().endsWith(u"…"_s));
        QCOMPARE(names.at(0)->fullText(), longName);
        QVERIFY(names.at(0)->width() < card->width());
        QCOMPARE(names.at(1)->text(), u"short.jpg"_s);
        // The accessible name carries the whole name: a screen reader has no width to fit.
        QCOMPARE(card->findChildren<QCheckBox*>(u"fileCheck"_s).at(0)->accessibleName(), longName);
    }

    void namesThatLookLikeMarkupAreShownAsTheyAre() {
        QList<FileRecordPtr> records;
        // Qt labels and tooltips can take a text for rich text by its look. A file name with angle
        // brackets could then lose part of itself on view, so label, tooltip and accessible name
        // are all compared with the plain name.
        for (const QString& name : markupLikeNames())
            records.append(makeRecord(u"/origin/"_s + name, 1));
        auto job = makeJob({});
        job->filesByExtension.insert(u"jpg"_s, makeGroup(records));
        MySelectFiles* screen = openJob(job);
        FilesTableCard* card = screen->list()->showGroup(0);
        const QList<ElidedLabel*> names = card->findChildren<ElidedLabel*>(u"fileName"_s);
        const QList<QCheckBox*> checks = card->findChildren<QCheckBox*>(u"fileCheck"_s);
        // Labels and boxes are indexed by name, so markupLikeNames() must fit on the first page,
        // five names at most.
        for (int i = 0; i < markupLikeNames().size(); ++i) {
            const QString name = markupLikeNames().at(i);
            QTRY_COMPARE(shownText(names.at(i)), name);
            QCOMPARE(shownToolTip(names.at(i)->toolTip()), name);
            QCOMPARE(QAccessible::queryAccessibleInterface(checks.at(i))->text(QAccessible::Name), name);
        }
    }

    void followsTheLanguageAtOnce() {
        MySelectFiles* screen = open({{u"jpg"_s, sizesUpTo(12)}});
        FilesTableCard* card = screen->list()->showGroup(0);
        // The card fetched before the change is read again after it: its texts must change in
        // place, without the screen being opened anew.
        m_wizard.setLanguage(u"es"_s);
        const AppLocalizations& spanish = textsIn(u"es"_s);
        QCOMPARE(screen->title(), spanish.pageSelectFilesTitle());
        QCOMPARE(text(card, u"groupCount"_s), u"12 "_s + spanish.pageSelectFilesFiles());
        // The word between the numbers brings its own spaces, so none are added here. In English
        // the same pieces give 1–5 of 12.
        QCOMPARE(text(card, u"pageRange"_s), u"1–5"_s + spanish.pageFilesTableOf() + u"12"_s);
        QCOMPARE(card->findChild<QToolButton*>(u"nextPage"_s)->accessibleName(), spanish.pageFilesTableNextPage());
        QCOMPARE(card->findChild<QToolButton*>(u"previousPage"_s)->accessibleName(),
                 spanish.pageFilesTablePreviousPage());
        // More text follows the translated label in the accessible name, so just its beginning is
        // compared.
        QVERIFY(card->findChild<QCheckBox*>(u"selectAllBox"_s)
                    ->accessibleName()
                    .startsWith(spanish.pageFilesTableSelectAll()));
        m_wizard.setLanguage(u"ca"_s);
        const AppLocalizations& catalan = textsIn(u"ca"_s);
        QCOMPARE(text(card, u"groupCount"_s), u"12 "_s + catalan.pageSelectFilesFiles());
        QCOMPARE(screen->findChild<QPushButton*>(u"nextStepButton"_s)->text(), catalan.globalContinue());
    }

    void continueIsAlwaysEnabledAndHandsTheJobOn() {
        MySelectFiles* screen = open({{u"jpg"_s, sizesUpTo(2)}});
        // Leaves nothing selected, the case in which a Continue button might be expected to be
        // off.
        screen->tableAt(0)->_selectAll(false);
        auto* next = screen->findChild<QPushButton*>(u"nextStepButton"_s);
        QVERIFY(next->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        auto* organization = m_wizard.top<MySelectOrganization>();
        QVERIFY(organization);
        // Both screens share one FileManager through the pointer, so the ticks need no copying
        // back and forth.
        QCOMPARE(organization->fileManager, screen->fileManager);
        // Back shows the ticks as they were left.
        QVERIFY(m_wizard.navigator()->requestBack());
        QCOMPARE(text(screen->list()->showGroup(0), u"groupCount"_s), u"0 files"_s);
    }

    void aMillionFilesInOneGroupCostOnlyOnePage() {
        constexpr int count = 1'000'000;
        auto job = makeJob({});
        QList<FileRecordPtr> records;
        records.reserve(count);
        const QString path = u"/origin/same.jpg"_s; // one shared text for every record
        for (int i = 0; i < count; ++i)
            records.append(makeRecord(path, 1));
        job->filesByExtension.insert(u"jpg"_s, makeGroup(records));
        MySelectFiles* screen = openJob(job);
        FilesTableCard* card = screen->list()->showGroup(0);
        // The row widgets are bound to the page, not to the group: one million records still show
        // five rows.
        QCOMPARE(visibleRows(card), 5);
        QCOMPARE(text(card, u"pageRange"_s), u"1–5 of 1000000"_s);
        // One million files at five to a page.
        QCOMPARE(card->pageCount(), 200000);
        // A ceiling for the whole screen with some room to spare. A widget for each file would
        // exceed it by far.
        QVERIFY(widgetCount(screen) < 120);
        QTest::mouseClick(card->findChild<QCheckBox*>(u"selectAllBox"_s), Qt::LeftButton);
        QCOMPARE(text(card, u"groupCount"_s), u"0 files"_s);
        QTest::mouseClick(card->findChild<QCheckBox*>(u"selectAllBox"_s), Qt::LeftButton);
        QCOMPARE(text(card, u"groupCount"_s), u"1000000 files"_s);
        // Each record has one byte, so the total in bytes equals the number of files.
        QCOMPARE(text(card, u"groupSize"_s), bytesToSize(count));
    }

    void tenThousandGroupsMakeOnlyTheTablesOnView() {
        constexpr int count = 10'000;
        auto job = makeJob({});
        for (int i = 0; i < count; ++i) {
            // Files without a dot make a group of their own, keyed by their whole path.
            const QString path = u"/origin/notes/readme%1"_s.arg(i);
            job->filesByExtension.insert(path, makeGroup({makeRecord(path, i)}));
        }
        MySelectFiles* screen = openJob(job);
        FilesTableList* list = screen->list();
        QCOMPARE(list->groupCount(), count);
        // The cards may be made after the screen is opened, once the list knows its size, so the
        // test waits for the first of them.
        QTRY_VERIFY(!list->cards().isEmpty());
        const int tables = static_cast<int>(list->cards().size());
        // QVERIFY2 prints the actual number on failure, which a bare comparison inside QVERIFY
        // would not.
        QVERIFY2(tables <= 6, qPrintable(QString::number(tables)));
        const int widgets = widgetCount(screen);
        QVERIFY2(widgets < 200, qPrintable(QString::number(widgets)));
        QVERIFY(list->cardOf(0));
        // cardOf() gives null for a group out of view and does not scroll to it, so it can be used
        // to check that no card was made.
        QVERIFY(!list->cardOf(count - 1));

        // Scrolling to the end makes the last tables and drops the first.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        // Checked without waiting: the list must make the cards for the new position while the
        // scroll bar's value changes.
        QVERIFY(list->cardOf(count - 1));
        QVERIFY(!list->cardOf(0));
        // The heading is a dot followed by the group's key, and here the key is the whole path.
        QCOMPARE(list->cardOf(count - 1)->findChild<ElidedLabel*>(u"groupExtension"_s)->fullText(),
                 u"./origin/notes/readme9999"_s);
        QVERIFY(widgetCount(screen) < 200);
        // As many cards as at the top: those out of view are dropped as new ones are made, so
        // scrolling does not add up.
        QCOMPARE(list->cards().size(), tables);
    }

    void theKeyboardReachesEveryControlInOrder() {
        // Eight groups of 12 files: more tables than the window shows at once.
        QList<GroupShape> groups;
        for (int i = 0; i < 8; ++i)
            groups.append({u"e%1"_s.arg(i), sizesUpTo(12)});
        MySelectFiles* screen = open(groups);
        FilesTableList* list = screen->list();
        // The last table must have no card yet, or reaching it by Tab further down would not show
        // that the list scrolls and makes it.
        QVERIFY(!list->cardOf(7));

        // From the back arrow, Tab enters the first table: one stop for the whole table.
        screen->titleBar()->backButton()->setFocus(Qt::TabFocusReason);
        // Keys are sent to whatever holds the focus at that moment, because each Tab moves it on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list->cardOf(0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        FilesTableCard* second = list->cardOf(1);
        QCOMPARE(QApplication::focusWidget(), second);
        // A box that accepted focus would add stops of its own, and Tab would no longer go from
        // table to table.
        for (QCheckBox* box : second->findChildren<QCheckBox*>())
            QCOMPARE(box->focusPolicy(), Qt::NoFocus);

        // Inside, the keys move a current line: Return works the select-all box, Down and Space a row's box,
        // Right turns the page.
        QCOMPARE(second->currentLine(), -1);
        // The current line is -1 on the heading and 0 to 4 on the rows. Return on the heading
        // unticks all 12 files; Down and Space then tick the first one again, which gives a total
        // of 1.
        QTest::keyClick(second, Qt::Key_Return);
        QCOMPARE(screen->fileManager->filesByExtension.at(1)->totalFiles, 0);
        QTest::keyClick(second, Qt::Key_Down);
        QCOMPARE(second->currentLine(), 0);
        QTest::keyClick(second, Qt::Key_Space);
        QCOMPARE(screen->fileManager->filesByExtension.at(1)->totalFiles, 1);
        QVERIFY(screen->fileManager->filesByExtension.at(1)->files.at(0)->selected);
        QTest::keyClick(second, Qt::Key_End);
        QCOMPARE(second->currentLine(), 4);
        QTest::keyClick(second, Qt::Key_Right);
        QCOMPARE(second->page(), 1);
        QTest::keyClick(second, Qt::Key_Right);
        QCOMPARE(second->page(), 2);
        // The last page holds two rows: the current line stays on one of them.
        QCOMPARE(second->currentLine(), 1);
        QTest::keyClick(second, Qt::Key_Home);
        // Home goes to the heading's line, above the first row, and the focus itself does not
        // leave the card.
        QCOMPARE(second->currentLine(), -1);
        QCOMPARE(QApplication::focusWidget(), second);

        // On to the last table, which scrolls into view, and from there to Continue: one Tab per table.
        int presses = 0;
        // The limit of 20 ends the loop if the focus gets stuck, and the comparison after it then
        // fails.
        for (; presses < 20 && QApplication::focusWidget()->objectName() != u"nextStepButton"_s; ++presses)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The focus starts on the second of eight tables: six presses reach the third to the
        // eighth, and the seventh reaches Continue.
        QCOMPARE(presses, 7);
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QPushButton*>(u"nextStepButton"_s));
        QVERIFY(list->cardOf(7));
        // Shift+Tab goes back into the last table.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), list->cardOf(7));
        QVERIFY(widgetCount(screen) < 200);
    }

    // A screen reader sees each table as a table: one row for each file on the page on view, one column whose
    // cells carry the file's name and tick, between the heading and the page controls.
    void tablesShowToScreenReadersAsTables_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one file") << 1 << 0 << u"1–1 of 1"_s << QStringList{u"jpg-1.jpg"_s};
        QTest::newRow("12 files, first page")
            << 12 << 0 << u"1–5 of 12"_s
            << QStringList{u"jpg-1.jpg"_s, u"jpg-2.jpg"_s, u"jpg-3.jpg"_s, u"jpg-4.jpg"_s, u"jpg-5.jpg"_s};
        // Page numbers start at zero, so 2 is the third page, with files 11 and 12.
        QTest::newRow("12 files, last page")
            << 12 << 2 << u"11–12 of 12"_s << QStringList{u"jpg-11.jpg"_s, u"jpg-12.jpg"_s};
    }

    void tablesShowToScreenReadersAsTables() {
        QFETCH(int, files);
        QFETCH(int, page);
        QFETCH(QString, range);
        QFETCH(QStringList, names);
        MySelectFiles* screen = open({{u"jpg"_s, sizesUpTo(files)}});
        FilesTableCard* card = screen->list()->showGroup(0);
        card->setPage(page);
        const ExtensionGroupPtr group = screen->fileManager->filesByExtension.value(u"jpg"_s);
        // One file of the page unticked in the job.
        screen->tableAt(0)->setRowSelected(page * 5, false);

        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(card);
        QVERIFY(table);
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), u".jpg"_s);
        // The range of the page serves twice, as the table's description here and as the name of
        // its summary below.
        QCOMPARE(table->text(QAccessible::Description), range);
        QAccessibleTableInterface* rows = table->tableInterface();
        QVERIFY(rows);
        QCOMPARE(rows->rowCount(), names.size());
        QCOMPARE(rows->columnCount(), 1);
        QCOMPARE(rows->caption()->text(QAccessible::Name), u".jpg"_s);
        QCOMPARE(rows->summary()->text(QAccessible::Name), range);
        // Places outside the table give null. The first row past the end and the second column are
        // the nearest such places.
        QVERIFY(!rows->cellAt(static_cast<int>(names.size()), 0));
        QVERIFY(!rows->cellAt(0, 1));

        // The heading, the rows, the page controls.
        QCOMPARE(table->childCount(), names.size() + 2);
        QCOMPARE(table->child(0)->object(), card->heading());
        QCOMPARE(table->child(table->childCount() - 1)->object(), card->pageControls());
        for (int row = 0; row < names.size(); ++row) {
            QAccessibleInterface* cell = rows->cellAt(row, 0);
            QVERIFY(cell);
            QCOMPARE(cell->role(), QAccessible::Cell);
            QCOMPARE(cell->text(QAccessible::Name), names.at(row));
            QVERIFY(cell->state().checkable);
            QCOMPARE(cell->state().checked, group->files.at(page * 5 + row)->selected);
            // The line above compares the cell with the job; this one fixes the value itself, so
            // the two cannot agree on a wrong one. Just the first row of the page was unticked.
            QCOMPARE(cell->state().checked, row != 0);
            QAccessibleTableCellInterface* place = cell->tableCellInterface();
            QVERIFY(place);
            QCOMPARE(place->rowIndex(), row);
            QCOMPARE(place->columnIndex(), 0);
            QCOMPARE(place->table(), table);
            QCOMPARE(cell->parent(), table);
            // The heading is child 0, which moves each row up by one: row 1 is child 2.
            // indexOfChild() and child() have to agree on this, or a reader would land on the
            // wrong row.
            QCOMPARE(table->indexOfChild(cell), row + 1);
            QCOMPARE(table->child(row + 1), cell);
            // The cell's rectangle is in screen coordinates, so the position of the row's widget
            // is mapped to the screen before the comparison.
            QCOMPARE(cell->rect(),
                     QRect(card->lineWidget(row)->mapToGlobal(QPoint(0, 0)), card->lineWidget(row)->size()));
        }
        // The boxes and labels that draw the rows are not shown a second time.
        QList<QAccessibleInterface*> pending{table};
        // Walks down from the table through all its children. A node without an object passes, as
        // the cast of null gives null, and the select-all box may appear since its object name is
        // different.
        while (!pending.isEmpty()) {
            QAccessibleInterface* node = pending.takeLast();
            QVERIFY(!qobject_cast<QCheckBox*>(node->object()) || node->object()->objectName() != u"fileCheck"_s);
            for (int i = 0; i < node->childCount(); ++i)
                pending.append(node->child(i));
        }
        // A tick given elsewhere shows at once.
        screen->tableAt(0)->setRowSelected(page * 5, true);
        QVERIFY(rows->cellAt(0, 0)->state().checked);
    }

    // A screen reader's Toggle action on a row ticks or unticks the file in the job, as Space does.
    void aRowsToggleActionChangesTheJob_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("row");
        QTest::newRow("first row of the first page") << 0 << 0;
        QTest::newRow("last row of the first page") << 0 << 4;
        // With seven files the second page holds two, so row 1 there is index 6, the last file.
        QTest::newRow("second row of the last page") << 1 << 1;
    }

    void aRowsToggleActionChangesTheJob() {
        QFETCH(int, page);
        QFETCH(int, row);
        MySelectFiles* screen = open({{u"jpg"_s, sizesUpTo(7)}});
        FilesTableCard* card = screen->list()->showGroup(0);
        card->setPage(page);
        const ExtensionGroupPtr group = screen->fileManager->filesByExtension.value(u"jpg"_s);
        const FileRecordPtr record = group->files.at(page * 5 + row);
        // The interface of the cell is kept through both actions. Its state has to be read from
        // the job each time it is asked for, not stored when the cell was made.
        QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(card)->tableInterface()->cellAt(row, 0);
        QAccessibleActionInterface* actions = cell->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));

        actions->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(!record->selected);
        QCOMPARE(group->totalFiles, 6);
        // Seven files make 2800 bytes. For the first row, with 100 bytes, 2700 remain.
        QCOMPARE(group->totalSize, 2800 - record->size);
        QVERIFY(!cell->state().checked);
        QVERIFY(!card->findChildren<QCheckBox*>(u"fileCheck"_s).at(row)->isChecked());
        QCOMPARE(text(card, u"groupCount"_s), u"6 files"_s);
        QCOMPARE(card->findChild<QCheckBox*>(u"selectAllBox"_s)->checkState(), Qt::PartiallyChecked);
        // Asks the job itself, apart from the group's running total, how many files are ticked.
        QCOMPARE(screen->fileManager->getSelectedFiles().size(), 6);

        actions->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(record->selected);
        QCOMPARE(group->totalFiles, 7);
        QVERIFY(cell->state().checked);
        QCOMPARE(card->findChild<QCheckBox*>(u"selectAllBox"_s)->checkState(), Qt::Checked);
    }

    // The table's focused child, which the focus events name, is its current line: the select-all box, then the
    // row's cell, focused and selected, with the file that the page puts on it.
    void theFocusedChildIsTheCurrentLine() {
        MySelectFiles* screen = open({{u"jpg"_s, sizesUpTo(7)}});
        FilesTableCard* card = screen->list()->showGroup(0);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(card);
        QAccessibleTableInterface* rows = table->tableInterface();
        // The card does not have the keyboard focus yet, so no child may claim it.
        QVERIFY(!table->focusChild());
        card->setFocus(Qt::TabFocusReason);
        QVERIFY(card->hasFocus());
        // On entering the table the current line is the heading's, -1, which stands for the
        // select-all box. That line is not a row, hence no selected row below.
        QCOMPARE(table->focusChild(), QAccessible::queryAccessibleInterface(card->selectAllBox()));
        QCOMPARE(rows->selectedRowCount(), 0);

        QTest::keyClick(card, Qt::Key_Down);
        QTest::keyClick(card, Qt::Key_Down);
        // Two presses of Down lead from -1 over 0 to row 1.
        QAccessibleInterface* second = rows->cellAt(1, 0);
        QCOMPARE(table->focusChild(), second);
        QCOMPARE(second->text(QAccessible::Name), u"jpg-2.jpg"_s);
        QVERIFY(second->state().focused);
        QVERIFY(second->state().selected);
        QVERIFY(second->state().checked);
        QVERIFY(!rows->cellAt(0, 0)->state().focused);
        QCOMPARE(rows->selectedRows(), QList<int>{1});
        QCOMPARE(rows->selectedCells(), QList<QAccessibleInterface*>{second});
        QTest::keyClick(card, Qt::Key_Space);
        QVERIFY(!second->state().checked);
        QVERIFY(!screen->fileManager->filesByExtension.at(0)->files.at(1)->selected);

        // The next page puts the seventh file on the same line.
        QTest::keyClick(card, Qt::Key_Right);
        // A cell stands for a line of the page, not for a file. The same interface now gives
        // jpg-7.jpg, ticked, although jpg-2.jpg was unticked on that line a moment ago.
        QCOMPARE(table->focusChild(), second);
        QCOMPARE(second->text(QAccessible::Name), u"jpg-7.jpg"_s);
        QVERIFY(second->state().checked);
        QCOMPARE(table->text(QAccessible::Description), u"6–7 of 7"_s);

        // A reader's SetFocus on a row, or a selected row, makes it the current line; out of focus, none is focused.
        card->setPage(0);
        // Rows 3 and 4 exist on the first page but not on the second, which has two rows, hence
        // the return to page 0 before this action.
        rows->cellAt(3, 0)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        QCOMPARE(card->currentLine(), 3);
        QVERIFY(rows->selectRow(4));
        QCOMPARE(card->currentLine(), 4);
        screen->titleBar()->backButton()->setFocus(Qt::TabFocusReason);
        QVERIFY(!table->focusChild());
        QVERIFY(!rows->cellAt(4, 0)->state().focused);
        // The current line outlives the loss of focus: the row stays selected but is no longer
        // focused, so a reader can tell the two states apart.
        QVERIFY(rows->cellAt(4, 0)->state().selected);
    }

private:
    MySelectFiles* open(const QList<GroupShape>& groups) { return openJob(makeJob(groups)); }

    // Jobs made by hand come in here, the others through open(). The screen has to be on the
    // navigator before its cards are looked at.
    MySelectFiles* openJob(const std::shared_ptr<FileManager>& job) {
        auto* screen = new MySelectFiles(job);
        m_wizard.navigator()->push(screen);
        // Lets the event loop handle what the push has posted before a test reads the screen.
        QTest::qWait(0);
        return screen;
    }

    WizardFixture m_wizard;
};

// Supplies main() with an application object for the widgets. The moc output is included below
// because the test class, with its Q_OBJECT, is declared in a source file and not in a header.
QTEST_MAIN(TestSelectFiles)
#include "test_select_files.moc"
