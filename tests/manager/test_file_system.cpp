#include "file_system.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;

// The file layer's calls that copies and staging files rely on, on a real folder.
class TestFileSystem final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;

    static QByteArray readAll(const FileHandle& file) {
        char buffer[64];
        qint64 got = 0;
        if (fileSystem::readAt(file, 0, buffer, sizeof buffer, got) != 0)
            return "<unreadable>";
        return QByteArray(buffer, got);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_folder = m_dir->path();
    }

    void openToReadFollowsALinkOnlyWhenAsked_data() {
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<bool>("follow");
        QTest::addColumn<int>("error");
        QTest::newRow("a file, following links") << false << true << 0;
        QTest::newRow("a file, leaving links") << false << false << 0;
        QTest::newRow("a link, following links") << true << true << 0;
        QTest::newRow("a link, leaving links: refused") << true << false << int(ELOOP);
    }
    void openToReadFollowsALinkOnlyWhenAsked() {
        QFETCH(bool, throughLink);
        QFETCH(bool, follow);
        QFETCH(int, error);
        const QString file = m_folder + u"/photo.jpg"_s;
        QVERIFY(writeFile(file, "bytes"));
        QString path = file;
        if (throughLink) {
            path = m_folder + u"/link.jpg"_s;
            QCOMPARE(fileSystem::makeLink(u"photo.jpg"_s, path), 0);
        }
        int got = -1;
        const FileHandle opened =
            fileSystem::openToRead(path, follow ? fileSystem::Links::follow : fileSystem::Links::leave, got);
        QCOMPARE(got, error);
        QCOMPARE(opened.isValid(), error == 0);
        if (opened.isValid())
            QCOMPARE(readAll(opened), QByteArray("bytes"));
    }

    void uniquelyNamedFilesNeverShareAName() {
        const QString prefix = m_folder + u"/.stage-"_s;
        QVERIFY(writeFile(m_folder + u"/.stage-taken"_s, "mine"));
        QSet<QString> paths;
        std::vector<FileHandle> held;
        for (int index = 0; index < 20; ++index) {
            int error = -1;
            QString path;
            FileHandle file = fileSystem::createUniquelyNamed(prefix, path, error);
            QCOMPARE(error, 0);
            QVERIFY(file.isValid());
            QVERIFY2(path.startsWith(prefix) && path.size() == prefix.size() + 6, qPrintable(path));
            for (const QChar c : QStringView(path).sliced(prefix.size()))
                QVERIFY2(c.isLetterOrNumber() && c.unicode() < 128, qPrintable(path));
            QCOMPARE(fileSystem::writeAll(file, "new", 3), 0);
            paths.insert(path);
            held.push_back(std::move(file));
        }
        QCOMPARE(paths.size(), 20);
        for (const QString& path : std::as_const(paths)) {
            FileStatus status;
            QCOMPARE(fileSystem::statusOf(path, status, fileSystem::Links::leave), 0);
            QVERIFY(status.isFile());
            QCOMPARE(status.size, 3);
        }
        QCOMPARE(readFile(m_folder + u"/.stage-taken"_s), QByteArray("mine"));
    }

    void anUnnamedFileOpensAgainThroughItsPath() {
        if (!fileSystem::canCreateUnnamed())
            QSKIP("This system makes no unnamed files");
        int error = -1;
        const FileHandle file = fileSystem::createUnnamedIn(m_folder, 0600, error);
        if (error == EOPNOTSUPP)
            QSKIP("The temporary folder's file system makes no unnamed files");
        QCOMPARE(error, 0);
        QCOMPARE(fileSystem::writeAll(file, "unnamed", 7), 0);
        const FileHandle again = fileSystem::openToReadBack(fileSystem::pathOfUnnamed(file), error);
        QCOMPARE(error, 0);
        QCOMPARE(readAll(again), QByteArray("unnamed"));
        QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void aFileIsRemovedByItsPreparedPath() {
        const QString path = m_folder + u"/caf\u00e9 \u65e5.jpg"_s;
        QVERIFY(writeFile(path, "bytes"));
        const auto native = fileSystem::nativeFormOf(path);
        QCOMPARE(fileSystem::removeNativeFile(native.c_str()), 0);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(fileSystem::removeNativeFile(native.c_str()), int(ENOENT));
    }
};

QTEST_GUILESS_MAIN(TestFileSystem)
#include "test_file_system.moc"
