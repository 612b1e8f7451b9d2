#pragma once

#include <QByteArray>
#include <QString>

class FileHandle;

#include <cstddef>
#include <memory>

// A 128-bit digest (XXH3-128) of bytes given in pieces: fast enough to take while a file is copied,
// and wide enough that two different files never share one by chance. It detects damage, not
// tampering.
class ContentDigest final {
public:
    ContentDigest();
    ~ContentDigest();
    ContentDigest(const ContentDigest&) = delete;
    ContentDigest& operator=(const ContentDigest&) = delete;

    void add(const char* data, size_t length);
    // The digest of every byte added so far, as 32 lowercase hexadecimal digits.
    QString hex() const;

    // The digest of the whole file at `path`, read in large blocks; empty with `error` set when it
    // cannot be read. `dropCache` drops the file's cached pages first, so the bytes come from the disk.
    static QString ofFile(const QString& path, int& error, bool dropCache = false);
    // The same for a file already open; reads from offset 0 and leaves the offset unchanged.
    static QString ofDescriptor(const FileHandle& file, int& error, bool dropCache = false);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
