#pragma once

// The organizing job.
class FileManager {
public:
    FileManager() = default;
};
