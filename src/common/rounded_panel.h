#pragma once

#include <QColor>
#include <QWidget>

// A filled surface with rounded corners, drawn behind its children: the white panels of dialogs and sheets and
// the coloured boxes of message bars. An optional soft shadow lies a little below the surface; the panel's
// layout margins must leave room for it (shadowMargins()).
class RoundedPanel : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoundedPanel)

public:
    enum class Corners {
        All,
        // The top corners only: the panel stands on the bottom edge of what holds it.
        Top,
    };

    // A colour and a radius, all corners rounded and no shadow, unless the setters (which chain) say otherwise.
    struct Look {
        explicit Look(const QColor& fill, qreal cornerRadius = 0)
            : color(fill)
            , radius(cornerRadius) {}

        Look& withCorners(Corners rounded) {
            corners = rounded;
            return *this;
        }
        Look& withShadow(int depth) {
            shadowDepth = depth;
            return *this;
        }

        QColor color;
        qreal radius;
        Corners corners = Corners::All;
        // How far the shadow reaches beyond the surface; 0 for none.
        int shadowDepth = 0;
    };

    RoundedPanel(const Look& look, QWidget* parent = nullptr);
    ~RoundedPanel() override;

    const Look& look() const { return m_look; }
    // The room the shadow takes at each side of the panel's rectangle.
    QMargins shadowMargins() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};
