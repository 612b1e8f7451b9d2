#pragma once

#include <QLocale>
#include <QObject>

#include <optional>

// Holds the language that the user chose on the settings screen. Empty while the interface follows the
// system's language. Kept in memory only; one per interface root.
class LocaleModel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocaleModel)

public:
    explicit LocaleModel(QObject* parent = nullptr);

    std::optional<QLocale> locale() const { return m_locale; }

    // Stores `locale` and announces changed(), every time, also when the value is the one already held.
    void set(const QLocale& locale);

signals:
    void changed();

private:
    std::optional<QLocale> m_locale;
};
