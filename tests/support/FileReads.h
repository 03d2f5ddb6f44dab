#pragma once

#include <map>
#include <string>

// Counts the reads of the files in one folder, as the kernel reports them
// (inotify): each time a file there is opened for reading and closed again.
// Writing a file counts nothing.
class FileReads {
public:
    explicit FileReads(const std::string& folder);
    ~FileReads();
    FileReads(const FileReads&) = delete;
    FileReads& operator=(const FileReads&) = delete;

    // Reads of the file at this path (in the folder) since the start or the
    // last clear.
    int of(const std::string& path);
    void clear();

private:
    void collect();

    std::string folder_;
    int fd_ = -1;
    std::map<std::string, int> reads_;
};
