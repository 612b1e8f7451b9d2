#pragma once

#include <QObject>

#include <memory>

class AppLocalizations;
class QWidget;

// The catalogue in effect for a widget and everything below it. Attached to a widget (usually the root of the
// interface); widgets below read it through AppLocalizations::of, and a scope on an inner widget overrides the
// one above it.
class LocalizationScope final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalizationScope)

public:
    // Becomes a child of `owner` and is deleted with it.
    explicit LocalizationScope(QWidget* owner);
    ~LocalizationScope() override;

    // Replaces the catalogue and announces catalogueChanged(), also when the language stays the same.
    void setCatalogue(std::unique_ptr<AppLocalizations> catalogue);
    // Null until a catalogue is set.
    const AppLocalizations* catalogue() const;

    // The nearest scope at or above `widget` (the widget itself, then its parentWidget() chain), or nullptr.
    static LocalizationScope* find(const QWidget* widget);

signals:
    // The widgets below should take their texts again.
    void catalogueChanged();

private:
    std::unique_ptr<AppLocalizations> m_catalogue;
};
