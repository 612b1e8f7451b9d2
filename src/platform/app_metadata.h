#pragma once

#include <QString>

// What the running application knows about itself.
class AppMetadata {
public:
    virtual ~AppMetadata() = default;
    // The version alone, without a build number ("1.2.3" of "1.2.3+45").
    virtual QString version() const = 0;
};

// The version set by the build, cut at its first "+".
class BuildAppMetadata final : public AppMetadata {
public:
    QString version() const override;
};

class FixedAppMetadata final : public AppMetadata {
public:
    explicit FixedAppMetadata(QString version)
        : m_version(std::move(version)) {}
    QString version() const override { return m_version; }

private:
    QString m_version;
};
