#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;

// Offers an update to the published version. A window of its own that lies over the whole window of the
// interface: a dimmed barrier with a white panel in its centre, rounded with radius 30. The panel holds the
// title row ("Update available" at the left, " v" and the version at the right) and Cancel (red, at the left
// end) and Update (at the right end). Cancel, Escape and a click on the barrier close it; Update runs
// `onUpdate` and leaves it open. Its texts are those of the language in use when it was made.
//
// Open it with open(): it is modal to the interface's window and deletes itself when it closes.
class UpdateDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateDialog)

public:
    // `interface` is a widget of the interface (the dialog becomes a child of its window's content and goes
    // with it on a restart); it must be below a localization scope.
    UpdateDialog(QWidget* interface, const QString& publishedVersion, std::function<void()> onUpdate);
    ~UpdateDialog() override;

    QString publishedVersion() const { return m_publishedVersion; }
    // The panel: everything outside it is the barrier.
    QWidget* panel() const { return m_panel; }

    static constexpr int cornerRadius = 30;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void coverInterfaceWindow();

    QString m_publishedVersion;
    std::function<void()> m_onUpdate;
    QPointer<QWidget> m_covered; // the interface's window
    QWidget* m_panel;
    QLabel* m_title;
    QLabel* m_version;
    QPushButton* m_cancel;
    QPushButton* m_update;
};
