#include "file_system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// The file layer's calls that work through an open folder, on real folders.
class TestFileSystem final : public QObject {
    Q_OBJECT

private slots:
    void openingInAFolderFollowsALinkOnlyWhenAsked_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("following");
        QTest::addColumn<int>("expectedError");
        QTest::newRow("a file, not following") << u"file"_s << false << 0;
        QTest::newRow("a file, following") << u"file"_s << true << 0;
        QTest::newRow("a link to the file, not following") << u"link"_s << false << ELOOP;
        QTest::newRow("a link to the file, following") << u"link"_s << true << 0;
        QTest::newRow("a link that leads nowhere, following") << u"dangling"_s << true << ENOENT;
    }
    void openingInAFolderFollowsALinkOnlyWhenAsked() {
        QFETCH(QString, name);
        QFETCH(bool, following);
        QFETCH(int, expectedError);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        writeFile(root.filePath(u"file"_s), "bytes");
        QVERIFY(QFile::link(u"file"_s, root.filePath(u"link"_s)));
        QVERIFY(QFile::link(u"missing"_s, root.filePath(u"dangling"_s)));

        int error = -1;
        const FileHandle folder = fileSystem::openFolder(root.path(), error);
        QVERIFY(folder.isValid());
        const FileHandle file = following ? fileSystem::openInFollowingLink(folder, name, error)
                                          : fileSystem::openIn(folder, name, fileSystem::Opening::fileToRead, error);
        QCOMPARE(error, expectedError);
        QCOMPARE(file.isValid(), expectedError == 0);
        if (!file.isValid())
            return;
        FileStatus opened;
        FileStatus target;
        QCOMPARE(fileSystem::statusOf(file, opened), 0);
        QCOMPARE(fileSystem::statusOf(root.filePath(u"file"_s), target, fileSystem::Links::leave), 0);
        QCOMPARE(opened.identity, target.identity);
    }

    void aDuplicateOutlivesTheHandleItCameFrom() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        writeFile(root.filePath(u"file"_s), "bytes");
        int error = -1;
        FileHandle folder = fileSystem::openFolder(root.path(), error);
        QVERIFY(folder.isValid());
        const FileHandle second = fileSystem::duplicate(folder, error);
        QCOMPARE(error, 0);
        QVERIFY(second.isValid());
        QCOMPARE(folder.reset(), 0);

        FileStatus status;
        QCOMPARE(fileSystem::statusIn(second, u"file"_s, status, fileSystem::Links::leave), 0);
        QVERIFY(status.isFile());
        QCOMPARE(status.size, 5);
    }

    // A held folder whose name is taken by a link meanwhile: its held path still reaches the folder
    // itself, never where the link leads.
    void aHeldPathReachesTheOpenFolderNotWhatTookItsName() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath(u"held"_s));
        QVERIFY(QDir(root.path()).mkpath(u"elsewhere"_s));
        int error = -1;
        const FileHandle folder = fileSystem::openFolder(root.filePath(u"held"_s), error);
        QVERIFY(folder.isValid());
        QCOMPARE(fileSystem::renameNoReplace(root.filePath(u"held"_s), root.filePath(u"moved"_s)), 0);
        QVERIFY(QFile::link(u"elsewhere"_s, root.filePath(u"held"_s)));

        writeFile(fileSystem::heldPath(folder) + u"/new"_s, "made");
        QVERIFY(QFile::exists(root.filePath(u"moved/new"_s)));
        QVERIFY(!QFile::exists(root.filePath(u"elsewhere/new"_s)));
    }
};

QTEST_GUILESS_MAIN(TestFileSystem)
#include "test_file_system.moc"
