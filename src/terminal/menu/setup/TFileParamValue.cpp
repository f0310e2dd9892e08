/*
 * Loads and saves one text value, choosing on mLocal between direct file access and a script line
 * sent to the master. Load fills mValue and Save writes it back. mReadable ties the two together:
 * a failed read through the link blocks saving until a later Load succeeds. Location, link, field
 * and surrounding text have to be set before the Load or Save they are meant for. Local writes go
 * through ReplaceFile after a check for control characters.
 */
#include "menu/setup/TFileParamValue.h"

#include "fwk/base/TLogManager.h"
#include "fwk/platform/TimeSource.h"
#include "game/master/MasterLink.h"
#include "menu/setup/FileParamLines.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace {

// Bytes of 128 and above pass, so UTF-8 text is accepted; the unsigned loop variable matters,
// since a signed one would make those bytes negative and below 32. Tabs are refused, and empty
// text passes.
bool FitsOneLine(const std::string& text)
{
    for (unsigned char ch : text)
        if (ch < 32 || ch == 127)
            return false;
    return true;
}

bool FitsWholeFile(const std::string& text)
{
    // A carriage return is still refused here, so only plain newlines may separate lines.
    for (unsigned char ch : text)
        if ((ch < 32 && ch != '\n' && ch != '\t') || ch == 127)
            return false;
    return true;
}

// Writes the text to a scratch file beside the path and renames it over the path (keeping the
// old file's permissions), so a reader sees either the old or the new file, never half of one.
bool ReplaceFile(const std::string& path, const std::string& text)
{
    // The scratch file must lie in the same directory because rename replaces a file atomically
    // only within one file system. mkstemp fills in the X characters in place, so scratch holds
    // the real name afterwards.
    std::string scratch = path + ".XXXXXX";
    const int fd = ::mkstemp(scratch.data());
    if (fd < 0)
        return false;
    bool ok = true;
    size_t done = 0;
    // write may take only part of the text, so the loop goes on from done. An interrupted call
    // (EINTR) is repeated; a result of 0 or another error ends the loop as a failure.
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else
            ok = n < 0 && errno == EINTR;
    }
    // The data is forced to disk before the rename gives it the real name. The calls stand left of
    // "&& ok" so that the descriptor is closed even after a failed write.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    std::error_code ec;
    if (ok) {
        // mkstemp creates the file for its owner only (0600). That mode stays when the path did
        // not exist before.
        const auto status = std::filesystem::status(path, ec);
        if (!ec && std::filesystem::exists(status))
            std::filesystem::permissions(scratch, status.permissions(), ec);
        ok = std::rename(scratch.c_str(), path.c_str()) == 0;
    }
    if (!ok)
        std::filesystem::remove(scratch, ec);
    return ok;
}

} // namespace

TFileParamValue::TFileParamValue(const std::string& fileName, const std::string& key, int mode)
    : mFileName(fileName), mMode(mode), mKey(key)
{
    // mLocal is still true here, so this reads the local file. A record meant for the link needs
    // SetLocal(false) and another Load.
    if (!mFileName.empty())
        Load();
}

MasterLinkPtr TFileParamValue::Link() const { return mLink ? mLink : fileparam::CurrentLink(); }

void TFileParamValue::Load()
{
    if (mFileName.empty()) {
        mValue.clear();
        return;
    }
    if (mLocal) {
        LoadLocal();
    } else {
        // The record names its own file: through the link it is one of the files the station knows.
        whclient_AllowConfigFile(mFileName);
        fileparam::FileValueRef ref{mFileName, mKey + "=", mMode, mField, mBefore, mAfter};
        std::string problem;
        // An empty line means that no command could be built; problem then says why, and mValue
        // stays untouched.
        const std::string line = fileparam::ReadLine(ref, &problem);
        if (line.empty()) {
            Logf(5, 0, "File value '%s' of %s: not read: %s", mKey.c_str(), mFileName.c_str(), problem.c_str());
            mReadable = false;
            return;
        }
        // The link is fetched once, so the null test, the call and the log line all concern the
        // same one.
        const MasterLinkPtr link = Link();
        const std::string answer = link ? whclient_RunScript(link.get(), line, kWaitMs) : std::string();
        if (!link || whclient_IsScriptFailure(answer)) {
            Logf(4, 0, "File value '%s' of %s: the master did not answer (%s)", mKey.c_str(), mFileName.c_str(),
                 link ? answer.c_str() : "no master");
            mReadable = false;
            return;
        }
        mReadable = true;
        // "!NoData!" is a valid answer: the value becomes empty but the record stays readable.
        mValue = answer == "!NoData!" ? std::string() : answer;
    }
    if (mMode == fileparam::kDelimited && mValue == "-1")
        mValue.clear();
}

void TFileParamValue::LoadLocal()
{
    const uint32_t start = MyUtils::GetTicks();
    std::ifstream file(mFileName.c_str(), std::ifstream::in);
    const uint32_t took = MyUtils::GetTicks() - start;
    if (took >= 1)
        std::printf("std::ifstream file(mFileName.c_str(), std::ifstream::in): %dms\n", static_cast<int>(took));
    if (!file.is_open())
        return;
    mReadable = true;
    if (mMode == fileparam::kWholeFile) {
        std::stringstream content;
        content << file.rdbuf();
        std::string text = content.str();
        // All trailing line ends go, and SaveLocal puts one back: "a\n\n" loads as "a" and is
        // saved as "a\n".
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        mValue = text;
        return;
    }
    const std::string needle = mKey + "=";
    std::string line;
    while (std::getline(file, line)) {
        if (line.find(needle) == std::string::npos)
            continue;
        // The value starts after the first '=', so "URL=a=b" gives "a=b". The first matching line
        // wins.
        std::string value = line.substr(line.find('=') + 1);
        if (mMode == fileparam::kQuoted) {
            std::string unquoted;
            for (char ch : value)
                if (ch != '"')
                    unquoted += ch;
            value = unquoted;
        }
        mValue = value;
        return;
    }
}

int TFileParamValue::Save()
{
    if (mValue.empty() || mFileName.empty())
        return 1;
    // Without this test a value that was not really read could overwrite the one in the file.
    if (!mReadable) {
        Logf(4, 0, "File value '%s' of %s: not saved, it could not be read", mKey.c_str(), mFileName.c_str());
        return 1;
    }
    if (mLocal)
        return SaveLocal();
    whclient_AllowConfigFile(mFileName);
    fileparam::FileValueRef ref{mFileName, mKey + "=", mMode, mField, mBefore, mAfter};
    std::string problem;
    const std::string line = fileparam::WriteLine(ref, mValue, &problem);
    if (line.empty()) {
        // The value itself is never logged.
        Logf(5, 0, "File value '%s' of %s: not saved: %s", mKey.c_str(), mFileName.c_str(), problem.c_str());
        return -1;
    }
    const MasterLinkPtr link = Link();
    const std::string answer = link ? whclient_RunScript(link.get(), line, kWaitMs) : std::string();
    if (!link || whclient_IsScriptFailure(answer)) {
        Logf(4, 0, "File value '%s' of %s: the master did not take it (%s)", mKey.c_str(), mFileName.c_str(),
             link ? answer.c_str() : "no master");
        return -1;
    }
    return 0;
}

int TFileParamValue::SaveLocal()
{
    if (mMode == fileparam::kWholeFile) {
        if (!FitsWholeFile(mValue)) {
            Logf(5, 0, "File value of %s: not saved: the content holds control characters", mFileName.c_str());
            return -1;
        }
        return ReplaceFile(mFileName, mValue + "\n") ? 0 : -1;
    }
    // The surrounding texts are checked too, since a line break in any of the three would add a
    // line to the file.
    if (!FitsOneLine(mValue) || !FitsOneLine(mBefore) || !FitsOneLine(mAfter)) {
        Logf(5, 0, "File value '%s' of %s: not saved: the value holds control characters", mKey.c_str(),
             mFileName.c_str());
        return -1;
    }
    std::ifstream in(mFileName);
    if (!in.is_open()) {
        Logf(5, 0, "File value '%s': %s cannot be read", mKey.c_str(), mFileName.c_str());
        return -1;
    }
    // Every line that begins with the key and has something after it gets the new value.
    const std::string key = mKey + "=";
    // With key K, before "<", value "x" and after ">", quoted mode writes K="<x>" and the other
    // modes write K=<x>.
    const std::string value = mMode == fileparam::kQuoted ? "\"" + mBefore + mValue + mAfter + "\""
                                                          : mBefore + mValue + mAfter;
    std::string text;
    std::string line;
    while (std::getline(in, line)) {
        // For the key "PORT=" (5 characters) the line "PORT=1" is replaced, while a bare "PORT="
        // is not longer than the key and stays as it is.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0)
            line = key + value;
        text += line;
        text += '\n';
    }
    in.close();
    if (!ReplaceFile(mFileName, text)) {
        Logf(5, 0, "File value '%s': %s cannot be written", mKey.c_str(), mFileName.c_str());
        return -1;
    }
    return 0;
}
