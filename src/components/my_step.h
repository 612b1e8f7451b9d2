#pragma once

#include <QWidget>

class QLabel;

// One numbered line of the home screen's list of steps: the number in white on a blue circle, then the label,
// which wraps within the remaining width.
class MyStep final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyStep)

public:
    MyStep(int number, const QString& label, QWidget* parent = nullptr);

    int number() const { return m_number; }
    QString label() const;
    void setLabel(const QString& label);

private:
    int m_number;
    QLabel* m_label;
};
