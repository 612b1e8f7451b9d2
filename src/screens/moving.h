#pragma once

#include "common/screen.h"

#include <memory>

class FileManager;

// The screen of the run: starts copying or moving the job's selected files as soon as it is created, shows
// the run's progress and, once the run is over, hands its result to the complete screen.
class MyMoving final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyMoving)

public:
    explicit MyMoving(std::shared_ptr<FileManager> fileManager, QWidget* parent = nullptr);
    ~MyMoving() override;

    bool acceptsBackRequest() const override { return false; }

    std::shared_ptr<FileManager> fileManager;
};
