#include "run/planned_changes.h"

#include <QStringList>
#include <QTest>

using namespace Qt::StringLiterals;

// The plan remembers its changes by hash; these cases make every path share one hash, so each
// answer must come from comparing the paths themselves.
class TestPlannedChanges final : public QObject {
    Q_OBJECT

private:
    using Change = PlannedChanges::Change;

    // Record i's origin is origins[i]; its target with counter c is targets[i], followed by "(c)"
    // when c > 0. Record 2 would be placed exactly where record 0 lay.
    const QStringList m_origins{u"/o/a.jpg"_s, u"/o/b.jpg"_s, u"/o/c.jpg"_s};
    const QStringList m_targets{u"/d/a"_s, u"/d/b"_s, u"/o/a.jpg"_s};

    QString pathOf(qint32 record, qint32 counter) const {
        if (counter < 0)
            return m_origins.at(record);
        return m_targets.at(record) + (counter > 0 ? u"(%1)"_s.arg(counter) : QString());
    }

    static quint64 oneHashForAll(const QString&) { return 7; }

private slots:
    void changes_data() {
        QTest::addColumn<bool>("colliding");
        QTest::newRow("real hash") << false;
        QTest::newRow("every path collides") << true;
    }

    void changes() {
        QFETCH(bool, colliding);
        PlannedChanges changes([this](qint32 record, qint32 counter) { return pathOf(record, counter); },
                               colliding ? &oneHashForAll : &PlannedChanges::hashOf);
        QCOMPARE(changes.changeAt(u"/d/a"_s), Change::none);

        changes.placed(u"/d/a"_s, 0, 0);
        changes.placed(u"/d/b(2)"_s, 1, 2);
        changes.removed(u"/o/c.jpg"_s, 2);
        QCOMPARE(changes.changeAt(u"/d/a"_s), Change::placed);
        QCOMPARE(changes.changeAt(u"/d/b(2)"_s), Change::placed);
        QCOMPARE(changes.changeAt(u"/o/c.jpg"_s), Change::removed);
        // Paths never changed, including ones close to those that were.
        QCOMPARE(changes.changeAt(u"/d/b(1)"_s), Change::none);
        QCOMPARE(changes.changeAt(u"/d/b"_s), Change::none);
        QCOMPARE(changes.changeAt(u"/o/a.jpg"_s), Change::none);
        QCOMPARE(changes.changeAt(u"/d/c"_s), Change::none);

        // The latest change at a path wins: an origin moved away, then another file placed there.
        changes.removed(u"/o/a.jpg"_s, 0);
        QCOMPARE(changes.changeAt(u"/o/a.jpg"_s), Change::removed);
        changes.placed(u"/o/a.jpg"_s, 2, 0);
        QCOMPARE(changes.changeAt(u"/o/a.jpg"_s), Change::placed);
        QCOMPARE(changes.changeAt(u"/d/a"_s), Change::placed);
        QCOMPARE(changes.changeAt(u"/o/c.jpg"_s), Change::removed);
    }
};

QTEST_GUILESS_MAIN(TestPlannedChanges)
#include "test_planned_changes.moc"
