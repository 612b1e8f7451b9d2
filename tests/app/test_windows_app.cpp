// What plivra.exe takes from Windows, run under wine by scripts/windows: the system it reports, the update
// check's row and address, the folder chooser, the interface's language from the display language, the icon
// font from the program's resources, and the version and manifest resources of plivra.exe itself.

#include "build_settings.h"
#include "common/icons.h"
#include "dialog_folder_picker.h"
#include "model/language_resolution.h"
#include "os_identity.h"
#include "screens/version_check.h"
#include "system_folder_picker.h"

#include <QApplication>
#include <QTest>

#include <windows.h>

using namespace Qt::StringLiterals;

namespace {
// The text of resource `name` of `type` in the program at `path`, or nothing.
QByteArray resourceOf(const QString& path, LPCWSTR type, LPCWSTR name) {
    HMODULE module = LoadLibraryExW(reinterpret_cast<LPCWSTR>(path.utf16()), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module)
        return {};
    QByteArray text;
    if (HRSRC found = FindResourceW(module, name, type)) {
        if (HGLOBAL loaded = LoadResource(module, found))
            text = QByteArray(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
    }
    FreeLibrary(module);
    return text;
}

// The ProductVersion text of the program at `path`.
QString productVersionOf(const QString& path) {
    const auto* name = reinterpret_cast<LPCWSTR>(path.utf16());
    const DWORD size = GetFileVersionInfoSizeW(name, nullptr);
    QByteArray block(qsizetype(size), '\0');
    if (size == 0 || !GetFileVersionInfoW(name, 0, size, block.data()))
        return {};
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\ProductVersion", &value, &length) || length == 0)
        return {};
    return QString::fromWCharArray(static_cast<const wchar_t*>(value), int(length) - 1);
}

QString plivraExe() {
    return QString::fromLocal8Bit(qgetenv("PLIVRA_EXE"));
}
} // namespace

class TestWindowsApp final : public QObject {
    Q_OBJECT

private slots:
    // The update check asks for the Windows row and its dialog leads to the product's web site.
    void theSystemIsWindows() {
        const SystemOsIdentity system;
        QCOMPARE(system.operatingSystem(), OperatingSystem::Windows);
        const UpdateTarget target = updateTargetFor(system);
        QCOMPARE(target.platformKey, u"windows"_s);
        QCOMPARE(target.address, QString::fromUtf8(BuildSettings::websiteUrl));
    }

    // Windows' own folder dialog through Qt; the desktop's file-chooser service is Linux's.
    void theFolderChooserIsTheDialog() {
        const std::shared_ptr<FolderPicker> picker = makeSystemFolderPicker();
        QVERIFY(dynamic_cast<DialogFolderPicker*>(picker.get()));
    }

    // Under wine the display language is the one of LANG; each run of this test names what it expects.
    void theLanguageFollowsTheDisplayLanguage() {
        const QString expected = qEnvironmentVariable("PLIVRA_EXPECTED_LANGUAGE");
        if (expected.isEmpty())
            QSKIP("PLIVRA_EXPECTED_LANGUAGE is not set: the display language is not known here");
        const QStringList preferred = systemPreferredLanguages();
        QVERIFY2(!preferred.isEmpty(), "Windows reports no preferred language");
        QCOMPARE(QLocale::languageToCode(resolveLanguage(std::nullopt, preferred).language()), expected);
    }

    // The icons come from the font in the program's resources, on a system that has none of it.
    void theIconFontIsInTheProgram() { QVERIFY(MaterialIcons::registerFont()); }

    // The version that Explorer and Apps & features show is the one the update check compares.
    void theProgramCarriesItsVersionAndManifest() {
        if (plivraExe().isEmpty())
            QSKIP("PLIVRA_EXE does not name plivra.exe");
        QCOMPARE(productVersionOf(plivraExe()), QString::fromUtf8(BuildSettings::appVersion));
        const QByteArray manifest = resourceOf(plivraExe(), RT_MANIFEST, MAKEINTRESOURCEW(1));
        QVERIFY2(manifest.contains("PerMonitorV2"), manifest.constData());
        QVERIFY(manifest.contains("<activeCodePage") && manifest.contains(">UTF-8<"));
        QVERIFY(manifest.contains("level=\"asInvoker\""));
        QVERIFY(!resourceOf(plivraExe(), RT_GROUP_ICON, MAKEINTRESOURCEW(1)).isEmpty() ||
                !resourceOf(plivraExe(), RT_GROUP_ICON, L"IDI_ICON1").isEmpty());
    }
};

QTEST_MAIN(TestWindowsApp)
#include "test_windows_app.moc"
