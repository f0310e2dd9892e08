#include "menu/setup/FileParamLines.h"

#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "fwk/app/TApplication.h"

namespace fileparam {

namespace {

TRNGManager* Registry()
{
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

std::string ReadLine(const ValueSpec& spec, std::string* problem)
{
    if (spec.mode == kWholeFile)
        return whclient_BuildReadConfigFileLine(spec.file, problem);
    return whclient_BuildGetConfigLine(spec.file, spec.key, spec.mode == kQuoted, spec.field, problem);
}

std::string WriteLine(const ValueSpec& spec, const std::string& value, std::string* problem)
{
    if (spec.mode == kWholeFile)
        return whclient_BuildWriteConfigFileLine(spec.file, value, problem);
    return whclient_BuildSetConfigLine(spec.file, spec.key, value, spec.mode == kQuoted, spec.before, spec.after,
                                       problem);
}

} // namespace fileparam
