#include "message_bar.h"

#include "accessible_kind.h"
#include "icons.h"
#include "rounded_panel.h"
#include "theme.h"
#include "window_size.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QLabel* makeText(const QString& text, int pixelSize, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(u"messageBarText"_s);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppTheme::font(pixelSize));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // After the size policy, which would otherwise drop the height-for-width that wrapping needs.
    label->setWordWrap(true);
    return label;
}

QWidget* makeBottomBar(const QString& objectName, const QColor& color, std::optional<char16_t> glyph,
                       const QString& text, int textSize, QWidget* parent) {
    auto* bar = new RoundedPanel(RoundedPanel::Look(color), parent);
    bar->setObjectName(objectName);
    setAccessibleKind(bar, AccessibleKind::alert);
    bar->setAccessibleName(text);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    if (glyph)
        layout->addWidget(MaterialIcons::label(*glyph, 24, Qt::white, bar), 0, Qt::AlignVCenter);
    layout->addWidget(makeText(text, textSize, bar), 1);
    return bar;
}

QWidget* makeBusyNotice(const QString& text, QWidget* parent) {
    // See-through, as large as the window; it takes the clicks meant for the screen below while it stands.
    auto* notice = new QWidget(parent);
    notice->setObjectName(u"messageBarBusy"_s);
    setAccessibleKind(notice, AccessibleKind::alert);
    notice->setAccessibleName(text);
    auto* box = new RoundedPanel(RoundedPanel::Look(AppTheme::stepBlue(), 10), notice);
    box->setObjectName(u"messageBarBusyBox"_s);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(24, 16, 24, 16);
    row->setSpacing(16);
    row->addStretch(1);
    row->addWidget(MaterialIcons::label(MaterialIcon::info, 30, Qt::white, box), 0, Qt::AlignVCenter);
    row->addStretch(1);
    QLabel* label = makeText(text, 24, box);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addStretch(1);

    auto* layout = new QVBoxLayout(notice);
    layout->addStretch(1);
    layout->addWidget(box);
    layout->addStretch(1);
    followWindowSize(notice, [layout, box, label](QSize window) {
        const int side = qRound(window.width() * 0.05);
        layout->setContentsMargins(side, 0, side, 0);
        box->setMinimumHeight(qRound(window.height() * 0.2));
        label->setMaximumWidth(qMax(100, window.width() - 2 * side - 200));
    });
    return notice;
}
} // namespace

QWidget* makeMessageBar(MessageBarHost::Kind kind, const QString& text, QWidget* parent) {
    switch (kind) {
    case MessageBarHost::Kind::Error:
        return makeBottomBar(u"messageBarError"_s, AppTheme::error(), MaterialIcon::error, text, 18, parent);
    case MessageBarHost::Kind::Plain:
        return makeBottomBar(u"messageBarPlain"_s, AppTheme::plainBar(), std::nullopt, text, 14, parent);
    case MessageBarHost::Kind::Busy:
        break;
    }
    return makeBusyNotice(text, parent);
}
