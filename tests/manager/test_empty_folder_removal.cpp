/*
 * Builds small folder trees on disk, runs the empty folder removal on them, directly, through a
 * job or as part of a whole run, and checks both what is left and what is reported as removed.
 * init() gives every data row new origin and outside folders, so no row sees leftovers of another.
 * makeTree() writes a tree and entriesUnder() reads it back, where a trailing slash marks a
 * folder. Most results are compared as sets, since the order of siblings is not part of the
 * contract.
 */
#include "placement/empty_folder_removal.h"
#include "placement_fixture.h"
#include "run/organize_run.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

// Entries of a test tree: "a/b/" a folder, "a/f" a file, "a/l -> target" a link, "a/p|" a pipe.
void makeTree(const QString& root, const QStringList& entries) {
    for (const QString& entry : entries) {
        // Without an arrow section() returns the whole entry, so "a/b/" keeps the slash that the
        // checks below look for.
        const QString path = root + u'/' + entry.section(u" -> "_s, 0, 0);
        if (entry.contains(u" -> "_s)) {
            // Making a link does not make its parent: "a/out -> X" needs the folder a first.
            QDir().mkpath(QFileInfo(path).path());
            QFile::link(entry.section(u" -> "_s, 1), path);
        } else if (entry.endsWith(u'/')) {
            QDir().mkpath(path);
        } else if (entry.endsWith(u'|')) {
            // The pipe sign is part of the notation, not of the name: "a/pipe|" makes the folder a
            // and then the pipe a/pipe.
            QDir().mkpath(QFileInfo(path).path());
            ::mkfifo(native(path.chopped(1)).constData(), 0644);
        } else {
            // Relies on writeFile() to make missing parents: "a/b/c/kept.jpg" is the first entry
            // of its row.
            writeFile(path, "kept");
        }
    }
}

QSet<QString> setOf(const QStringList& list) {
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// it is named after.
class TestEmptyFolderRemoval final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_origin;
    // Holds nothing but empty folders, so a removal that strayed out of the origin would show
    // here.
    QString m_outside;
    int m_round = 0;

private slots:
    // Runs before each test and before each data row; the counter makes the path new, starting
    // with round1.
    void init() {
        const QString round = m_dir.path() + u"/round"_s + QString::number(++m_round);
        m_origin = round + u"/origin"_s;
        m_outside = round + u"/outside"_s;
        QVERIFY(QDir().mkpath(m_origin));
        QVERIFY(QDir().mkpath(m_outside + u"/empty/inside"_s));
    }

    // The column "left" uses the notation of entriesUnder(), with a slash after folders; "removed"
    // holds plain paths relative to the origin.
    void emptiedFoldersGoFromTheBottomUp_data() {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("removed");

        QTest::newRow("a nested chain goes entirely")
            << QStringList{u"a/b/c/"_s} << QStringList() << QStringList{u"a/b/c"_s, u"a/b"_s, u"a"_s};
        QTest::newRow("a file keeps its folder and the folders above")
            << QStringList{u"a/b/c/kept.jpg"_s, u"a/d/"_s}
            << QStringList{u"a/"_s, u"a/b/"_s, u"a/b/c/"_s, u"a/b/c/kept.jpg"_s} << QStringList{u"a/d"_s};
        QTest::newRow("a hidden file keeps its folder")
            << QStringList{u"thumbs/.cache"_s, u"thumbs/empty/"_s} << QStringList{u"thumbs/"_s, u"thumbs/.cache"_s}
            << QStringList{u"thumbs/empty"_s};
        QTest::newRow("folders empty from the start go too")
            << QStringList{u"e1/"_s, u"e2/sub/"_s, u".hidden-empty/"_s} << QStringList()
            << QStringList{u"e1"_s, u"e2/sub"_s, u"e2"_s, u".hidden-empty"_s};
        QTest::newRow("a link to an outside folder is not followed and keeps its folder")
            << QStringList{u"a/out -> OUTSIDE/empty"_s, u"a/b/"_s} << QStringList{u"a/"_s, u"a/out"_s}
            << QStringList{u"a/b"_s};
        QTest::newRow("a link that leads nowhere keeps its folder")
            << QStringList{u"a/dangling -> /nowhere/at/all"_s} << QStringList{u"a/"_s, u"a/dangling"_s}
            << QStringList();
        QTest::newRow("a pipe keeps its folder")
            << QStringList{u"a/pipe|"_s, u"b/"_s} << QStringList{u"a/"_s, u"a/pipe"_s} << QStringList{u"b"_s};
        // The origin is the limit of the removal, not a candidate for it, so it stays even with
        // nothing in it.
        QTest::newRow("an empty origin stays") << QStringList() << QStringList() << QStringList();
    }

    void emptiedFoldersGoFromTheBottomUp() {
        QFETCH(QStringList, tree);
        QFETCH(QStringList, left);
        QFETCH(QStringList, removed);

        // The data function runs once, before init() chooses the folders of this row, so the row
        // can carry just a placeholder for the outside path.
        tree.replaceInStrings(u"OUTSIDE"_s, m_outside);
        makeTree(m_origin, tree);

        const QStringList result = removeEmptyFolders(m_origin);

        // The disk and the returned list are checked separately: a folder could be deleted but not
        // reported, or reported but still there.
        QCOMPARE(entriesUnder(m_origin), setOf(left));
        QVERIFY(QFileInfo(m_origin).isDir());
        QStringList expected;
        for (const QString& folder : removed)
            expected.append(m_origin + u'/' + folder);
        QCOMPARE(setOf(result), setOf(expected));
        // Deepest first: every folder comes before its parent.
        for (qsizetype i = 0; i < result.size(); ++i) {
            // A later path that lies below an earlier one means the parent came first. The added
            // slash keeps "a" from matching a sibling such as "ab".
            for (qsizetype j = i + 1; j < result.size(); ++j)
                QVERIFY(!result.at(j).startsWith(result.at(i) + u'/'));
        }
        // Nothing outside the origin is touched.
        QCOMPARE(entriesUnder(m_outside), (QSet<QString>{u"empty/"_s, u"empty/inside/"_s}));
    }

    // The destination and the folders on the way to it stay, even empty; the empty date folders in
    // it and every other empty folder go.
    void theDestinationAndTheWayToItStay_data() {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("inside") << u"sorted"_s << QStringList{u"sorted/"_s};
        QTest::newRow("deeper inside") << u"a/b/sorted"_s << QStringList{u"a/"_s, u"a/b/"_s, u"a/b/sorted/"_s};
        QTest::newRow("the origin itself") << QString() << QStringList();
        // Leads to a sibling of the origin and reaches the call with the ".." still in the path.
        QTest::newRow("outside") << u"../elsewhere"_s << QStringList();
    }

    void theDestinationAndTheWayToItStay() {
        QFETCH(QString, destination);
        QFETCH(QStringList, left);
        const QString kept = destination.isEmpty() ? m_origin : m_origin + u'/' + destination;
        makeTree(m_origin, {u"empty/inner/"_s, u"a/b/c/"_s});
        // Empty date folders go even below the kept folder. With "a/b/sorted" the folders
        // 2024/05/17, a/b/c and empty/inner vanish, while a, a/b and a/b/sorted stay.
        QVERIFY(QDir().mkpath(kept + u"/2024/05/17"_s));

        removeEmptyFolders(m_origin, kept);

        QCOMPARE(entriesUnder(m_origin), setOf(left));
        QVERIFY(QFileInfo(kept).isDir());
    }

    void aFolderThatCannotBeDeletedEndsTheRemoval() {
        makeTree(m_origin, {u"mounted/"_s});
        // An empty mounted file system looks like an empty folder, but the system refuses to
        // delete a mount point. Mounting needs privileges, hence the skip.
        if (::mount("tmpfs", native(m_origin + u"/mounted"_s).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("cannot mount a file system here");
        // Runs on an early return from a failed check too; otherwise the mount would block the
        // deletion of the temporary directory.
        const auto unmount = qScopeGuard([&] { ::umount2(native(m_origin + u"/mounted"_s).constData(), MNT_DETACH); });

        const QStringList removed = removeEmptyFolders(m_origin);

        QVERIFY(QFileInfo(m_origin + u"/mounted"_s).isDir());
        QVERIFY(!removed.contains(m_origin + u"/mounted"_s));
    }

    void aMissingOriginRemovesNothing() {
        QVERIFY(removeEmptyFolders(m_origin + u"/missing"_s).isEmpty());
        // This job has no origin set, which must give an empty list just like an origin that does
        // not exist.
        FileManager job(nullptr, nullptr);
        QVERIFY(job.removeEmptyFoldersRecursively().isEmpty());
    }

    void theJobRemovesUnderItsOrigin() {
        makeTree(m_origin, {u"a/b/"_s});
        FileManager job(nullptr, nullptr);
        job.originPath = m_origin;
        // Compared as a list, because a single chain has just one bottom-up order.
        QCOMPARE(job.removeEmptyFoldersRecursively(), (QStringList{m_origin + u"/a/b"_s, m_origin + u"/a"_s}));
    }

    void theRunRemovesOnlyAfterAMoveThatAsksForIt_data() {
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("deleteEmptyFolders");
        QTest::addColumn<bool>("removes");

        QTest::newRow("move, delete empty folders") << true << true << true;
        QTest::newRow("move, keep folders") << true << false << false;
        QTest::newRow("copy never removes") << false << true << false;
    }

    void theRunRemovesOnlyAfterAMoveThatAsksForIt() {
        QFETCH(bool, move);
        QFETCH(bool, deleteEmptyFolders);
        QFETCH(bool, removes);

        FileManager job(nullptr, nullptr);
        job.originPath = m_origin;
        job.destinationPath = m_outside;
        job.moveOption = move ? MoveOption::move : MoveOption::copy;
        job.deleteEmptyFolders = deleteEmptyFolders;
        addFile(job, m_origin + u"/a/b/c/moved.jpg"_s, "m", localDate(2024, 5, 17));
        const FileRecordPtr unselected = addFile(job, m_origin + u"/x/y/stays.jpg"_s, "s", localDate(2024, 5, 17));
        // The file stays where it is and so keeps x/y and x, while x/empty beside it goes although
        // no file was moved out of it.
        unselected->selected = false;
        makeTree(m_origin, {u"x/empty/"_s});

        const RunResult result = organizeSelectedFiles(job);

        QVERIFY(result.errors.isEmpty());
        if (removes) {
            QCOMPARE(entriesUnder(m_origin), (QSet<QString>{u"x/"_s, u"x/y/"_s, u"x/y/stays.jpg"_s}));
            QCOMPARE(setOf(result.removedFolders), (QSet<QString>{m_origin + u"/a/b/c"_s, m_origin + u"/a/b"_s,
                                                                  m_origin + u"/a"_s, m_origin + u"/x/empty"_s}));
        } else {
            // Holds for both rows: after the move a/b/c is empty but kept, after the copy it still
            // contains its file.
            QVERIFY(entriesUnder(m_origin).contains(u"a/b/c/"_s));
            QVERIFY(entriesUnder(m_origin).contains(u"x/empty/"_s));
            QVERIFY(result.removedFolders.isEmpty());
        }
    }

    void aDestinationInsideTheOriginKeepsItsFilledFolders() {
        FileManager job(nullptr, nullptr);
        job.originPath = m_origin;
        job.destinationPath = m_origin + u"/sorted"_s;
        QVERIFY(QDir().mkpath(*job.destinationPath));
        job.moveOption = MoveOption::move;
        job.deleteEmptyFolders = true;
        addFile(job, m_origin + u"/in/a.jpg"_s, "a", localDate(2024, 5, 17));
        const FileRecordPtr failing = addFile(job, m_origin + u"/in/b.jpg"_s, "b", localDate(2023, 6, 2));
        // The record stays in the job while its file is gone from the disk, so the run meets the
        // failure itself.
        QVERIFY(QFile::remove(failing->path())); // its move fails, after its date folders were made

        const RunResult result = organizeSelectedFiles(job);

        QCOMPARE(result.errors.size(), 1);
        QCOMPARE(result.errors.first().source, failing->path());
        // One failed file does not stop the removal: the emptied folder "in" and the unused
        // 2023/06/02 folders are gone, and the folders that hold a.jpg remain.
        QCOMPARE(entriesUnder(m_origin), (QSet<QString>{u"sorted/"_s, u"sorted/2024/"_s, u"sorted/2024/05/"_s,
                                                        u"sorted/2024/05/17/"_s, u"sorted/2024/05/17/a.jpg"_s}));
    }
};

// Needs no display, as it starts a core application. The moc include after it is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestEmptyFolderRemoval)
#include "test_empty_folder_removal.moc"
