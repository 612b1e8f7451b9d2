// Runs whose destination is the origin, or shares folders with it, seen through a second mount of it:
// a bind mount, and a FUSE mount (bindfs) whose device numbers differ, as a network share mounted
// twice shows them. Their real paths differ, so only the folders themselves can tell.
#include "placement/folder_overlap.h"
#include "placement_fixture.h"
#include "run/organize_run.h"
#include "second_mount.h"

#include <QDirIterator>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace fixture;

Q_DECLARE_METATYPE(MoveOption)
Q_DECLARE_METATYPE(SecondMount::Kind)
Q_DECLARE_METATYPE(FolderOverlap)

namespace {

const timespec may17 = localDate(2024, 5, 17);

// Every entry under `root`, with the bytes and modification time of each file: what a run must leave
// as it was. A folder's own time is not kept: the marker that compares folders is made and removed in it.
QMap<QString, QByteArray> treeOf(const QString& root) {
    QMap<QString, QByteArray> tree;
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const struct stat entry = status(path);
        QByteArray state = "folder";
        if (!S_ISDIR(entry.st_mode))
            state = QByteArray::number(qint64(entry.st_mtim.tv_sec)) + '.' +
                    QByteArray::number(qint64(entry.st_mtim.tv_nsec)) + ' ' + readFile(path);
        tree.insert(QDir(root).relativeFilePath(path), state);
    }
    return tree;
}

void addRunRows(SecondMount::Kind kind, const char* name, const char* where) {
    QTest::addRow("%s, %s, copy", name, where) << kind << MoveOption::copy << false;
    QTest::addRow("%s, %s, move", name, where) << kind << MoveOption::move << false;
    QTest::addRow("%s, %s, move skipping identical files", name, where) << kind << MoveOption::move << true;
}

} // namespace

class TestSecondMount final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_root;
    std::unique_ptr<FileManager> m_job;
    int m_round = 0;

    FileManager& job() { return *m_job; }

    void addRunColumns() {
        QTest::addColumn<SecondMount::Kind>("kind");
        QTest::addColumn<MoveOption>("option");
        QTest::addColumn<bool>("skipIdentical");
    }

private slots:
    void init() {
        m_root = m_dir.path() + u"/round"_s + QString::number(++m_round);
        QVERIFY(QDir().mkpath(m_root));
        m_job = std::make_unique<FileManager>(nullptr, nullptr);
    }

    void cleanup() { m_job.reset(); }

    void aDestinationThatIsTheOriginUnderAnotherNameIsRefused_data() {
        addRunColumns();
        QTest::addColumn<QString>("destinationInMount"); // the destination, below the origin's second mount
        QTest::addColumn<FolderOverlap>("overlap");
        for (const auto& [kind, name] :
             {std::pair{SecondMount::Kind::bind, "bind mount"}, std::pair{SecondMount::Kind::bindfs, "bindfs"}}) {
            for (const auto& [inside, overlap] : {std::pair{QString(), FolderOverlap::destinationIsOrigin},
                                                  std::pair{u"/sorted"_s, FolderOverlap::destinationInsideOrigin}}) {
                const QByteArray where = inside.isEmpty() ? "the origin" : "inside the origin";
                for (const auto& [option, skip, optionName] :
                     {std::tuple{MoveOption::copy, false, "copy"}, std::tuple{MoveOption::move, false, "move"},
                      std::tuple{MoveOption::move, true, "move skipping identical files"}})
                    QTest::addRow("%s, %s, %s", name, where.constData(), optionName)
                        << kind << option << skip << inside << overlap;
            }
        }
    }

    // The origin's files, as the scan lists them, include those an earlier run placed in the
    // destination's date folders: each would be its own identical copy, or be renamed beside itself.
    void aDestinationThatIsTheOriginUnderAnotherNameIsRefused() {
        QFETCH(SecondMount::Kind, kind);
        QFETCH(MoveOption, option);
        QFETCH(bool, skipIdentical);
        QFETCH(QString, destinationInMount);
        QFETCH(FolderOverlap, overlap);
        const QString origin = m_root + u"/origin"_s;
        addFile(job(), origin + u"/new.jpg"_s, "a new photo", may17);
        addFile(job(), origin + destinationInMount + u"/2024/05/17/placed.jpg"_s, "placed by an earlier run", may17);
        SecondMount mount;
        QString whyNot;
        if (!mount.mount(kind, origin, m_root + u"/second"_s, whyNot))
            QSKIP(qPrintable(whyNot));
        job().originPath = origin;
        job().destinationPath = mount.path() + destinationInMount;
        job().moveOption = option;
        job().skipIdentical = skipIdentical;
        const QMap<QString, QByteArray> before = treeOf(origin);

        const RunResult result = organizeSelectedFiles(job());

        QCOMPARE(result.refusal, overlap);
        QVERIFY(refusesRun(result.refusal));
        QVERIFY(!refusalText(result.refusal).isEmpty());
        QCOMPARE(result.total, 0);
        QVERIFY(result.placements.isEmpty());
        QVERIFY(result.alreadyInDestination.isEmpty());
        QVERIFY(result.errors.isEmpty());
        // Nothing touched, and the marker that told the folders apart is gone.
        QCOMPARE(treeOf(origin), before);
    }

    // A card mounted read-only as the origin, and the same card mounted writable as the destination:
    // the marker can only be made on the destination's side, and is found on the origin's.
    void aReadOnlyOriginThatIsTheDestinationIsRefused() {
        const QString card = m_root + u"/card"_s;
        for (const QString& file : {u"/new.jpg"_s, u"/2024/05/17/placed.jpg"_s}) {
            QVERIFY(writeFile(card + file, "a photo"));
            QVERIFY(setTimes(card + file, may17, may17));
        }
        SecondMount readOnly;
        QString whyNot;
        if (!readOnly.mount(SecondMount::Kind::readOnlyBind, card, m_root + u"/read-only"_s, whyNot))
            QSKIP(qPrintable(whyNot));
        for (const QString& file : {u"/new.jpg"_s, u"/2024/05/17/placed.jpg"_s})
            addToCatalogue(job(), recordOf(readOnly.path() + file));
        job().originPath = readOnly.path();
        job().destinationPath = card;
        job().moveOption = MoveOption::move;
        job().skipIdentical = true;
        const QMap<QString, QByteArray> before = treeOf(card);

        const RunResult result = organizeSelectedFiles(job());

        QCOMPARE(result.refusal, FolderOverlap::destinationIsOrigin);
        QCOMPARE(result.total, 0);
        QCOMPARE(treeOf(card), before);
    }

    void aFileSeenThroughAnotherMountOfItsDateFolderStaysInPlace_data() {
        addRunColumns();
        addRunRows(SecondMount::Kind::bind, "bind mount", "origin inside the destination");
        addRunRows(SecondMount::Kind::bindfs, "bindfs", "origin inside the destination");
    }

    // The origin is a date folder of the destination reached through another mount: each file is
    // already at its place, however its path is spelled, and no run copies, renames or removes it.
    void aFileSeenThroughAnotherMountOfItsDateFolderStaysInPlace() {
        QFETCH(SecondMount::Kind, kind);
        QFETCH(MoveOption, option);
        QFETCH(bool, skipIdentical);
        const QString destination = m_root + u"/destination"_s;
        QVERIFY(writeFile(destination + u"/2024/05/17/photo.jpg"_s, "placed by an earlier run"));
        QVERIFY(setTimes(destination + u"/2024/05/17/photo.jpg"_s, may17, may17));
        SecondMount mount;
        QString whyNot;
        if (!mount.mount(kind, destination, m_root + u"/second"_s, whyNot))
            QSKIP(qPrintable(whyNot));
        const QString origin = mount.path() + u"/2024/05/17"_s;
        const FileRecordPtr record = recordOf(origin + u"/photo.jpg"_s);
        addToCatalogue(job(), record);
        job().originPath = origin;
        job().destinationPath = destination;
        job().moveOption = option;
        job().skipIdentical = skipIdentical;
        QCOMPARE(folderOverlapOf(origin, destination), FolderOverlap::originInsideDestination);
        const QMap<QString, QByteArray> before = treeOf(destination);

        const RunResult result = organizeSelectedFiles(job());

        QCOMPARE(result.refusal, FolderOverlap::none);
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.value(0).text()));
        QVERIFY(result.alreadyInDestination.isEmpty());
        QCOMPARE(result.placements.size(), 1);
        QCOMPARE(result.placements.first().source, record->path());
        QCOMPARE(result.placements.first().target, record->path());
        QCOMPARE(treeOf(destination), before);
    }
};

QTEST_GUILESS_MAIN(TestSecondMount)
#include "test_second_mount.moc"
