// Reading and writing key=value lines of configuration files on the master through its script
// method. The line is run by a shell on the master, so only files the station made known, plain
// keys and escaped values go into it, and a line that does not fit its buffer is refused rather
// than cut (a cut line could end in "rm <file>" without its "_TMP").
#include <cctype>
#include <mutex>
#include <set>

#include "fwk/base/TLogManager.h"
#include "game/master/MasterLink.h"

namespace {

constexpr size_t kLineBuffer = 1024;   // the line and its terminating zero
constexpr unsigned kScriptWaitMs = 100;

std::mutex gFilesMutex;
std::set<std::string> gFiles;

bool KnownFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gFilesMutex);
    return gFiles.count(path) != 0;
}

bool PlainPath(const std::string& path)
{
    if (path.size() < 2 || path[0] != '/' || path.find("..") != std::string::npos)
        return false;
    for (unsigned char ch : path)
        if (!(std::isalnum(ch) || ch == '/' || ch == '.' || ch == '_' || ch == '-'))
            return false;
    return true;
}

// Letters, digits and '_', optionally led by one blank (a key indented in its file, as the relay
// tunnel's " serverhost") and ended by the separator of the file's lines.
bool PlainKey(const std::string& key)
{
    if (key.empty())
        return false;
    const size_t first = key[0] == ' ' ? 1 : 0;
    size_t n = key.size();
    const char last = key[n - 1];
    if (last == '=' || last == ':' || last == ' ')
        --n;
    if (n <= first)
        return false;
    for (size_t i = first; i < n; ++i) {
        const unsigned char ch = key[i];
        if (!(std::isalnum(ch) || ch == '_'))
            return false;
    }
    return true;
}

bool NoControlCharacters(const std::string& text)
{
    for (unsigned char ch : text)
        if (ch < 32 || ch == 127)
            return false;
    return true;
}

bool PlainField(const std::string& field)
{
    if (field.empty() || !std::isdigit(static_cast<unsigned char>(field[0])))
        return false;
    for (unsigned char ch : field)
        if (!(std::isdigit(ch) || ch == ',' || ch == '-'))
            return false;
    return true;
}

// The text as sed's replacement must see it (\, / and & literal), then escaped for the shell,
// which sees it unquoted: every ASCII character other than a letter or digit gets a backslash,
// so "a b" goes out as a, backslash, space, b.
std::string EscapeForSedAndShell(const std::string& text)
{
    std::string sed;
    for (char ch : text) {
        if (ch == '\\' || ch == '/' || ch == '&')
            sed += '\\';
        sed += ch;
    }
    std::string out;
    for (char ch : sed) {
        const unsigned char u = static_cast<unsigned char>(ch);
        if (u < 128 && !std::isalnum(u))
            out += '\\';
        out += ch;
    }
    return out;
}

std::string Base64(const std::string& bytes)
{
    static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// A whole file may hold line ends and tabs; nothing else below a blank.
bool FileText(const std::string& text)
{
    for (unsigned char ch : text)
        if ((ch < 32 && ch != '\n' && ch != '\t') || ch == 127)
            return false;
    return true;
}

std::string CheckFile(const std::string& file)
{
    if (!PlainPath(file) || !KnownFile(file))
        return "file '" + file + "' is not a known configuration file";
    return {};
}

std::string CheckFileAndKey(const std::string& file, const std::string& key)
{
    if (!PlainPath(file) || !KnownFile(file))
        return "file '" + file + "' is not a known configuration file";
    if (!PlainKey(key))
        return "key '" + key + "' is not a plain key";
    return {};
}

std::string Refuse(const std::string& why, std::string* problem)
{
    if (problem)
        *problem = why;
    return {};
}

} // namespace

void whclient_AllowConfigFile(const std::string& path)
{
    if (!PlainPath(path)) {
        Logf(4, 0, "whclient: '%s' is not a plain absolute path; not allowed as a master configuration file",
             path.c_str());
        return;
    }
    std::lock_guard<std::mutex> lock(gFilesMutex);
    gFiles.insert(path);
}

std::string whclient_BuildSetConfigLine(const std::string& file, const std::string& key, const std::string& value,
                                        bool quoted, const std::string& before, const std::string& after,
                                        std::string* problem)
{
    if (problem)
        problem->clear();
    if (file.empty() || key.empty() || value.empty())
        return Refuse("file, key and value must not be empty", problem);
    const std::string why = CheckFileAndKey(file, key);
    if (!why.empty())
        return Refuse(why, problem);
    if (!NoControlCharacters(value) || !NoControlCharacters(before) || !NoControlCharacters(after))
        return Refuse("the value holds control characters", problem);
    const std::string v = EscapeForSedAndShell(before) + EscapeForSedAndShell(value) + EscapeForSedAndShell(after);
    // The edited text goes to a scratch copy first and over the file only when sed succeeded, so a
    // failing step never leaves the file empty; "cat >" keeps the file's owner and mode.
    std::string line = "sed \"s/\\(^" + key + "\\)\\(..*$\\)/\\1\"";
    line += quoted ? "\\\"" + v + "\\\"" : v;
    line += "\"/\" " + file + " > " + file + "_TMP && cat " + file + "_TMP > " + file + "; rm -f " + file + "_TMP";
    if (line.size() >= kLineBuffer)
        return Refuse("the line would not fit its 1024-byte buffer", problem);
    return line;
}

std::string whclient_BuildGetConfigLine(const std::string& file, const std::string& key, bool quoted,
                                        const std::string& field, std::string* problem)
{
    if (problem)
        problem->clear();
    if (file.empty() || key.empty())
        return Refuse("file and key must not be empty", problem);
    const std::string why = CheckFileAndKey(file, key);
    if (!why.empty())
        return Refuse(why, problem);
    if (!PlainField(field))
        return Refuse("field '" + field + "' is not a field number", problem);
    // The output is quoted, so a value comes back as it stands: no word splitting, no globbing.
    std::string line = "printf %s \"$(/bin/cat " + file + " | grep \"" + key + "\" | cut -d ";
    line += quoted ? "\\\" -f  " + field : "\\" + std::string(1, key.back()) + " -f " + field;
    line += ")\"";
    if (line.size() >= kLineBuffer)
        return Refuse("the line would not fit its 1024-byte buffer", problem);
    return line;
}

int whclient_SetConfigValue(MasterLinkClient* link, const std::string& file, const std::string& key,
                            const std::string& value, bool quoted, const std::string& before,
                            const std::string& after)
{
    if (!link || file.empty() || key.empty() || value.empty())
        return -1;
    std::string problem;
    const std::string line = whclient_BuildSetConfigLine(file, key, value, quoted, before, after, &problem);
    if (line.empty()) {
        // The value is not logged: it may be anything the caller was given.
        Logf(5, 0, "whclient: configuration value for key '%s' in '%s' refused: %s", key.c_str(), file.c_str(),
             problem.c_str());
        return -1;
    }
    whclient_RunScript(link, line, kScriptWaitMs);
    return 0;
}

std::string whclient_GetConfigValue(MasterLinkClient* link, const std::string& file, const std::string& key,
                                    bool quoted, const std::string& field)
{
    if (!link || file.empty() || key.empty())
        return {};
    std::string problem;
    const std::string line = whclient_BuildGetConfigLine(file, key, quoted, field, &problem);
    if (line.empty()) {
        Logf(5, 0, "whclient: reading key '%s' of '%s' refused: %s", key.c_str(), file.c_str(), problem.c_str());
        return {};
    }
    return whclient_RunScript(link, line, kScriptWaitMs);
}

std::string whclient_BuildWriteConfigFileLine(const std::string& file, const std::string& content,
                                              std::string* problem)
{
    if (problem)
        problem->clear();
    if (file.empty() || content.empty())
        return Refuse("file and content must not be empty", problem);
    const std::string why = CheckFile(file);
    if (!why.empty())
        return Refuse(why, problem);
    if (!FileText(content))
        return Refuse("the content holds control characters", problem);
    std::string line = "printf %s '" + Base64(content) + "' | base64 -d > " + file + "_TMP && echo >> " + file +
                       "_TMP && cat " + file + "_TMP > " + file + "; rm -f " + file + "_TMP";
    if (line.size() >= kConfigFileLineLimit)
        return Refuse("the line would not fit its 4096-byte buffer", problem);
    return line;
}

std::string whclient_BuildReadConfigFileLine(const std::string& file, std::string* problem)
{
    if (problem)
        problem->clear();
    if (file.empty())
        return Refuse("file must not be empty", problem);
    const std::string why = CheckFile(file);
    if (!why.empty())
        return Refuse(why, problem);
    // Quoted, so the content comes back as it stands (no word splitting, no globbing).
    return "printf %s \"$(/bin/cat " + file + ")\"";
}

bool whclient_IsScriptFailure(const std::string& answer)
{
    return answer == "!timeout!" || answer == "!Error1!" || answer == "!Error2!" || answer == "!Error3!";
}
