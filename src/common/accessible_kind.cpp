#include "accessible_kind.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>

namespace {
const char* const kindProperty = "accessibleKind";

QAccessible::Role roleOf(AccessibleKind kind) {
    switch (kind) {
    case AccessibleKind::heading:
        return QAccessible::Heading;
    case AccessibleKind::glyph:
        return QAccessible::Graphic;
    case AccessibleKind::alert:
        return QAccessible::AlertMessage;
    }
    return QAccessible::Client;
}

class KindAccessible final : public QAccessibleWidget {
public:
    KindAccessible(QWidget* widget, AccessibleKind kind)
        : QAccessibleWidget(widget, roleOf(kind))
        , m_kind(kind) {}

    QString text(QAccessible::Text type) const override {
        if (type != QAccessible::Name)
            return QAccessibleWidget::text(type);
        const QString name = widget()->accessibleName();
        if (!name.isEmpty() || m_kind == AccessibleKind::glyph)
            return name;
        if (const auto* label = qobject_cast<const QLabel*>(widget()))
            return label->text();
        return name;
    }

private:
    AccessibleKind m_kind;
};

QAccessibleInterface* kindInterface(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const QVariant kind = widget->property(kindProperty);
    if (!kind.isValid())
        return nullptr;
    return new KindAccessible(widget, static_cast<AccessibleKind>(kind.toInt()));
}
} // namespace

void setAccessibleKind(QWidget* widget, AccessibleKind kind) {
    // Factories installed later are asked first, so this one answers before Qt's own for these widgets.
    static const bool installed = [] {
        QAccessible::installFactory(kindInterface);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(kindProperty, static_cast<int>(kind));
}

void announceAlert(QWidget* alert) {
    QAccessibleEvent event(alert, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}
