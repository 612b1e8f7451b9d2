#pragma once

#include "common/screen.h"

// The first step of the wizard. For now only its title bar with the back arrow.
class MySelectFolders final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MySelectFolders)

public:
    explicit MySelectFolders(QWidget* parent = nullptr);

protected:
    void retranslate() override;
};
