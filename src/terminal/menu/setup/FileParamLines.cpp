/*
 * Turns a reference to a value in a master's file into the shell line that reads or writes it, and
 * finds the links such a line can go over. Nothing is run or stored here: the caller sends the
 * line, and the registry is looked up again at each call.
 */
#include "menu/setup/FileParamLines.h"

#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "fwk/app/TApplication.h"

namespace fileparam {

namespace {

TRNGManager* Registry()
{
    // The cast gives null for a module of another type too, so callers need just one null test.
    return gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
}

} // namespace

MasterLinkPtr DefaultLink()
{
    TRNGManager* registry = Registry();
    return registry != nullptr ? registry->GetDefaultLink() : nullptr;
}

MasterLinkPtr CurrentLink()
{
    TRNGManager* registry = Registry();
    return registry != nullptr ? registry->GetCurrentLink() : nullptr;
}

std::string ReadLine(const FileValueRef& ref, std::string* problem)
{
    if (ref.mode == kWholeFile)
        return whclient_BuildReadConfigFileLine(ref.file, problem);
    // Any mode other than whole file and quoted lands here as a delimited one.
    return whclient_BuildGetConfigLine(ref.file, ref.key, ref.mode == kQuoted, ref.field, problem);
}

std::string WriteLine(const FileValueRef& ref, const std::string& value, std::string* problem)
{
    if (ref.mode == kWholeFile)
        return whclient_BuildWriteConfigFileLine(ref.file, value, problem);
    return whclient_BuildSetConfigLine(ref.file, ref.key, value, ref.mode == kQuoted, ref.before, ref.after,
                                       problem);
}

} // namespace fileparam
