#include "model/language_resolution.h"
#include "model/locale_model.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLocaleModel final : public QObject {
    Q_OBJECT

private slots:
    void startsEmpty() {
        LocaleModel model;
        QVERIFY(!model.locale().has_value());
    }

    void announcesEverySet() {
        LocaleModel model;
        QSignalSpy changed(&model, &LocaleModel::changed);
        model.set(QLocale(u"es"_s));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.locale()->language(), QLocale::Spanish);

        // The same language again is still announced.
        model.set(QLocale(u"es"_s));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(model.locale()->language(), QLocale::Spanish);

        model.set(QLocale(u"ca"_s));
        QCOMPARE(changed.size(), 3);
        QCOMPARE(model.locale()->language(), QLocale::Catalan);
    }

    void listenersSeeTheNewValue() {
        LocaleModel model;
        std::optional<QLocale> seen;
        connect(&model, &LocaleModel::changed, this, [&] { seen = model.locale(); });
        model.set(QLocale(u"en"_s));
        QVERIFY(seen.has_value());
        QCOMPARE(seen->language(), QLocale::English);
    }

    void resolution_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QString>("expected");

        QTest::newRow("German then Spanish: Spanish") << QString() << QStringList{u"de-DE"_s, u"es-ES"_s} << u"es"_s;
        QTest::newRow("German only: Catalan") << QString() << QStringList{u"de"_s} << u"ca"_s;
        QTest::newRow("English of Britain: English") << QString() << QStringList{u"en-GB"_s} << u"en"_s;
        QTest::newRow("no preference: Catalan") << QString() << QStringList{} << u"ca"_s;
        QTest::newRow("underscore form") << QString() << QStringList{u"fr_FR"_s, u"en_US"_s} << u"en"_s;
        QTest::newRow("script and region ignored") << QString() << QStringList{u"ca-Latn-AD"_s} << u"ca"_s;
        QTest::newRow("first match wins") << QString() << QStringList{u"en-US"_s, u"es-ES"_s} << u"en"_s;
        QTest::newRow("upper-case code") << QString() << QStringList{u"ES"_s} << u"es"_s;
        QTest::newRow("chosen beats the system") << u"ca"_s << QStringList{u"es-ES"_s} << u"ca"_s;
        QTest::newRow("chosen with region") << u"en_GB"_s << QStringList{u"es"_s} << u"en"_s;
        QTest::newRow("chosen without catalogue falls back to Catalan") << u"pt"_s << QStringList{u"es"_s} << u"ca"_s;
    }

    void resolution() {
        QFETCH(QString, chosen);
        QFETCH(QStringList, system);
        QFETCH(QString, expected);
        const std::optional<QLocale> choice = chosen.isEmpty() ? std::nullopt : std::optional(QLocale(chosen));
        const QLocale resolved = resolveLanguage(choice, system);
        QCOMPARE(QLocale::languageToCode(resolved.language()), expected);
    }
};

QTEST_GUILESS_MAIN(TestLocaleModel)
#include "test_locale_model.moc"
