#pragma once
// One value kept in a text file, read and written either in the station's own file system or in
// the master controller's through the current wheel's link: a KEY=value line (mode 0), a
// KEY="value" line (mode 1) or the whole file (mode 2). No widget.
//
// Locally the file is read and rewritten in-process (a scratch file beside it, then a rename, so
// a reader never sees half a file). Through the link the lines of the configuration-file commands
// are sent (the file must be one the station made known: the record makes its own file known).
// A read the link could not answer ("!timeout!", "!Error1!" to "!Error3!", no link) keeps the
// value as it was and makes the record unreadable, and Save then writes nothing.
//
// Threads: the caller's (the GUI side); a read or write through the link waits up to one second.
#include <string>

#include "game/master/RNGData.h"

class TFileParamValue {
public:
    static constexpr unsigned kWaitMs = 1000;

    // Loads at once when the file name is not empty.
    TFileParamValue(const std::string& fileName, const std::string& key, int mode);

    void Load();
    // 1 when the value or the file name is empty or the record is unreadable (nothing written),
    // -1 when the write was refused or failed, 0 after writing.
    int Save();

    bool IsLocal() const { return mLocal; }
    // false: read and write through the master link (the current wheel's unless one is given).
    void SetLocal(bool local) { mLocal = local; }
    void SetMasterLink(MasterLinkPtr link) { mLink = std::move(link); }
    const std::string& GetValue() const { return mValue; }
    void SetValue(const std::string& value) { mValue = value; }
    bool IsReadable() const { return mReadable; }
    void SetFieldNumber(const std::string& field) { mField = field; }
    void SetTextBefore(const std::string& text) { mBefore = text; }
    void SetTextAfter(const std::string& text) { mAfter = text; }
    int GetMode() const { return mMode; }

    std::string mFileName;

private:
    MasterLinkPtr Link() const;
    void LoadLocal();
    int SaveLocal();

    bool mLocal = true;
    int mMode;
    std::string mKey;
    std::string mValue;
    std::string mField = "2";
    std::string mBefore;
    std::string mAfter;
    bool mReadable = true;
    MasterLinkPtr mLink;
};
