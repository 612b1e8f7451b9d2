#include "screens/moving.h"

#include "manager/file_manager.h"

MyMoving::MyMoving(std::shared_ptr<FileManager> fileManager_, QWidget* parent)
    : Screen(parent)
    , fileManager(std::move(fileManager_)) {}

MyMoving::~MyMoving() = default;
