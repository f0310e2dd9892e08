#pragma once
// What the master-file field and record share: the value modes, the master link each uses, and
// the shell lines that read and write a value in a file on the master. Every line comes from the
// master link's configuration-file builders (known files, plain keys, escaped values, whole files
// as a base64 payload), so no typed value is ever read as shell text on the master.
#include <string>

#include "game/master/RNGData.h"

namespace fileparam {

enum Mode : int {
    kDelimited = 0,   // KEY<delimiter>value, the key given with its delimiter
    kQuoted = 1,      // KEY"value"
    kWholeFile = 2,   // the file's content
};

// The wheel registry's link to the installation's main master (null without the registry).
MasterLinkPtr DefaultLink();
// The current wheel's link (null without the registry or a current wheel).
MasterLinkPtr CurrentLink();

struct FileValueRef {
    std::string file;
    std::string key;          // with its delimiter in mode 0
    int mode = kDelimited;
    std::string field = "2";  // the field the read cuts out (modes 0 and 1)
    std::string before;       // written right before the value (modes 0 and 1)
    std::string after;        // written right after it (modes 0 and 1)
};

inline FileValueRef Ref(const std::string& file, const std::string& key, int mode, const std::string& field = "2")
{
    FileValueRef ref;
    ref.file = file;
    ref.key = key;
    ref.mode = mode;
    ref.field = field;
    return ref;
}

// The read and write lines; "" when refused, with *problem saying why (never the value).
std::string ReadLine(const FileValueRef& ref, std::string* problem);
std::string WriteLine(const FileValueRef& ref, const std::string& value, std::string* problem);

} // namespace fileparam
