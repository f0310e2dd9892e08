/*
 * Publishes small text files, replacing each one whole. StatusFiles() gives the writer in force:
 * the one installed by SetStatusFileWriter, or else a background writer built on first use. That
 * one queues each request and its thread runs WriteStatusFileNow, which checks the name, writes a
 * temporary file and renames it. Failures on that path reach only the log, as the queued job drops
 * the result.
 */
#include "fwk/util/StatusFiles.h"

#include "fwk/util/TBackgroundQueue.h"
#include "fwk/base/TLogManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace MyUtils {

namespace {

void Report(const char* what, const std::string& path, const std::string& reason)
{
    LogOrPrintf(LOG_WARN, "Status file %s: %s failed: %s", path.c_str(), what, reason.c_str());
}

// write may take only part of the data, so the loop goes on from where it stopped. A signal that
// interrupts it is no failure. On false, errno still tells the reason.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The real writer: one background thread carries out the writes in the order they were asked,
// so two quick writes of one file always end with the second.
class BackgroundStatusWriter final : public IStatusFileWriter {
public:
    void Write(const std::string& directory, const std::string& name, const std::string& text) override
    {
        // Captured by value: the job runs after the caller's strings may be gone.
        mQueue.Post([directory, name, text] { WriteStatusFileNow(directory, name, text); });
    }
    void Flush() override { mQueue.Flush(); }

private:
    TBackgroundQueue mQueue{"statusFiles"};
};

BackgroundStatusWriter& RealWriter()
{
    static BackgroundStatusWriter writer;
    return writer;
}

std::atomic<IStatusFileWriter*> gWriter{nullptr};

} // namespace

IStatusFileWriter& StatusFiles()
{
    IStatusFileWriter* w = gWriter.load(std::memory_order_acquire);
    return w ? *w : RealWriter();
}

// Only the pointer is kept, so the writer must outlive its use here. Null brings the background
// writer back.
void SetStatusFileWriter(IStatusFileWriter* writer)
{
    gWriter.store(writer, std::memory_order_release);
}

std::string StatusFilePath(const std::string& directory, const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return {};
    // Compared by whole components: "a/../b" is refused, while "..a" is an ordinary name.
    for (const auto& part : std::filesystem::path(name))
        if (part == "..")
            return {};
    if (directory.empty() || directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

bool WriteStatusFileNow(const std::string& directory, const std::string& name, const std::string& text)
{
    const std::string path = StatusFilePath(directory, name);
    if (path.empty()) {
        Report("name check", directory + " + " + name, "the name leaves the directory");
        return false;
    }
    std::error_code ec;
    if (!directory.empty())
        std::filesystem::create_directories(directory, ec);
    if (ec) {
        Report("creating the directory", path, ec.message());
        return false;
    }
    // The temporary name is fixed for each target, so two writes of one file must not run at the
    // same time; requests that go through the single queue keep to this. Lying in the same
    // directory, it can be renamed over the target in one step.
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Report("opening", temp, std::strerror(errno));
        return false;
    }
    const std::string content = text + "\n";
    const bool written = WriteAll(fd, content.data(), content.size());
    // Saved before close, which may change errno. Below, close comes first in the condition so
    // that the descriptor is closed after a failed write too.
    const int writeErr = errno;
    if (::close(fd) != 0 || !written) {
        Report("writing", temp, std::strerror(written ? errno : writeErr));
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        Report("renaming", path, std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace MyUtils
