/*
 * Hands out numbered paths in one temporary folder shared by all runs, whose lifetime is tied to
 * the application object.
 */
#include "screens/run_journal_folder.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// Owned by the application object, so that the folder goes when the application does.
class RunJournalFolder final : public QObject {
public:
    explicit RunJournalFolder(QObject* application)
        : QObject(application) {}

    QString newPath() {
        if (!m_folder.isValid())
            return {};
        // Counted up before use: run-1.jsonl, then run-2.jsonl. Only the path is made here, not
        // the file.
        return m_folder.filePath(u"run-%1.jsonl"_s.arg(++m_runs));
    }

private:
    QTemporaryDir m_folder{QDir::tempPath() + u"/plivra-runs-XXXXXX"_s};
    int m_runs = 0;
};
} // namespace

QString newRunJournalPath() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return {};
    // The pointer turns null when the application object deletes the folder, so a later call under
    // a new application makes another one instead of using a dead object.
    static QPointer<RunJournalFolder> folder;
    if (!folder)
        folder = new RunJournalFolder(application);
    return folder->newPath();
}
