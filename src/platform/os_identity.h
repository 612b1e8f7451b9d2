#pragma once

#include <QString>

// Which operating system the program believes it runs on. Screens and the engine ask this object
// instead of testing macros, so tests can run the Android branches on a desktop machine.
enum class OperatingSystem { Linux, Android, Windows, MacOS, Other };

class OsIdentity {
public:
    virtual ~OsIdentity() = default;
    virtual OperatingSystem operatingSystem() const = 0;

    bool isAndroid() const { return operatingSystem() == OperatingSystem::Android; }
    bool isLinux() const { return operatingSystem() == OperatingSystem::Linux; }
    bool isWindows() const { return operatingSystem() == OperatingSystem::Windows; }
};

// The system the program was built for.
class SystemOsIdentity final : public OsIdentity {
public:
    OperatingSystem operatingSystem() const override;
};

// Answers whatever it was told; for tests.
class FixedOsIdentity final : public OsIdentity {
public:
    explicit FixedOsIdentity(OperatingSystem system)
        : m_system(system) {}
    OperatingSystem operatingSystem() const override { return m_system; }
    void setOperatingSystem(OperatingSystem system) { m_system = system; }

private:
    OperatingSystem m_system;
};
