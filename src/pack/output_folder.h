#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "pack/bundle_file.h"
#include "pack/file_descriptor.h"

namespace keel::pack {

// A new file of the output, written through a buffer; close() finishes it.
class OutputFile final : public ByteSink {
public:
    OutputFile(FileDescriptor fd, std::string shown);
    void write(std::span<const std::uint8_t> bytes) override;
    // Writes what is buffered and closes the file. Throws PackFailure.
    void close();
    std::uint64_t size() const { return size_; }

private:
    void flush();

    FileDescriptor fd_;
    std::string shown_;
    Bytes buffer_;
    std::uint64_t size_ = 0;
};

// Makes a folder hold exactly the files written to this object, all at once.
// The files go into a fresh scratch folder beside the target, named
// ".<target>.keel-pack-<pid>.<random>" and locked while this object lives;
// commit() makes everything durable with one flush of the file system, then
// puts the scratch folder in the target's place (the old folder goes only
// after that). Without commit() (any failure) the target stays as it was and
// the scratch folder is removed. Scratch folders that earlier runs left behind
// (a process that was killed) are removed on the way in: only those whose
// process is gone and whose lock is free. An existing target is replaced only
// when it is empty or holds `marker` (a file that an earlier run wrote), so
// that a wrong path never deletes unrelated files. Files and folders get the
// modes that the umask gives new ones, as `cp` and `mkdir` would.
class OutputFolder {
public:
    // Throws PackFailure.
    OutputFolder(const std::filesystem::path& folder, std::string_view marker);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Writes the file at name (a relative path with "/" separators; its
    // folders are made as needed) with the bytes that produce gives its sink.
    void write(std::string_view name, const std::function<void(ByteSink&)>& produce);
    void write(std::string_view name, std::span<const std::uint8_t> bytes);

    // Throws PackFailure; the target is then as it was.
    void commit();

    // What the finished writes gave, for the summary (writes may run on
    // several threads at once).
    std::uint64_t filesWritten() const { return files_.load(); }
    std::uint64_t bytesWritten() const { return bytes_.load(); }

private:
    std::filesystem::path target_;
    bool targetExists_ = false;
    std::filesystem::path scratch_;  // empty once committed
    FileDescriptor scratchLock_;     // the scratch folder, locked
    std::atomic<std::uint64_t> files_{0};
    std::atomic<std::uint64_t> bytes_{0};
};

}  // namespace keel::pack
