#include "next_step.h"

#include "common/catalogue.h"
#include "common/theme.h"
#include "common/window_size.h"
#include "localization/app_localizations.h"

#include <QEvent>

using namespace Qt::StringLiterals;

namespace {
constexpr int leastWidth = 250;
constexpr int leastHeight = 65;

class NextStepButton final : public QPushButton {
public:
    NextStepButton(QWidget* context, std::function<void()> action, std::optional<QString> fixedText,
                   CatalogueText catalogueText)
        : m_fixedText(std::move(fixedText))
        , m_catalogueText(catalogueText) {
        setObjectName(u"nextStepButton"_s);
        setCursor(Qt::PointingHandCursor);
        setFont(AppTheme::font(24));
        applyPadding(windowSizeOf(context));
        if (action)
            connect(this, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
        else
            setEnabled(false);
        if (m_fixedText)
            setText(*m_fixedText);
        else
            takeText(context);
        followWindowSize(this, [this](QSize window) { applyPadding(window); });
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange && !m_fixedText)
            takeText(this);
        QPushButton::changeEvent(event);
    }

private:
    void takeText(const QWidget* place) {
        if (const AppLocalizations* texts = catalogueAt(place))
            setText((texts->*m_catalogueText)());
    }

    void applyPadding(QSize window) {
        const int horizontal = qRound(window.width() * 0.10);
        setProperty("horizontalPadding", horizontal);
        setStyleSheet(u"QPushButton { padding: 0px %1px; border-radius: 10px; font-size: 24px; }"_s.arg(horizontal));
        setMinimumSize(leastWidth, leastHeight);
        updateGeometry();
    }

    std::optional<QString> m_fixedText;
    CatalogueText m_catalogueText;
};
} // namespace

QPushButton* myNextStep(QWidget* context, std::function<void()> action, std::optional<QString> textContent) {
    return new NextStepButton(context, std::move(action), std::move(textContent), &AppLocalizations::globalContinue);
}

QPushButton* myNextStep(QWidget* context, std::function<void()> action, CatalogueText textContent) {
    return new NextStepButton(context, std::move(action), std::nullopt, textContent);
}
