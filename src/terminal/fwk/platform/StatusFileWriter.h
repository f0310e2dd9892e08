#pragma once
// The status-file seam: every device status file ("VER/<device>.type", ".port", ".status",
// ".version") is written through the writer in force, so tests can watch the writes instead of
// touching the old-games directory. The real writer (one background thread, atomic replace) is
// in fwk/util/StatusFiles.
#include <string>

namespace MyUtils {

class IStatusFileWriter {
public:
    virtual ~IStatusFileWriter() = default;
    // Any thread; does not wait. The file ends up holding text and one line end.
    virtual void Write(const std::string& directory, const std::string& name, const std::string& text) = 0;
    // Waits until every write requested before this call has been carried out.
    virtual void Flush() = 0;
};

// The writer in force (the real one unless a test installed another).
IStatusFileWriter& StatusFiles();
// Installs a writer; nullptr puts the real one back. The caller keeps ownership.
void SetStatusFileWriter(IStatusFileWriter* writer);

} // namespace MyUtils
