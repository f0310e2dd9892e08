/*
 * Implements a handle that passes value, text, restriction and limit access on to a shared record.
 * The accessors first copy the record pointer with GetData, so the record outlives a replacement
 * by another thread and no pointer lock is held while it is called. Setters hand the change bits
 * the record returns to ReportOn, which notifies through the record and gathers them in this
 * handle's flags. Records are swapped in SetData, which moves the listener registration along with
 * the pointer. BeginUpdate and EndUpdate work as nested pairs in which the outermost one starts
 * and ends collecting.
 */
#include "fwk/core/Parameter.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

const ParameterLimits kEmptyLimits;
const std::string kEmptyString;
const std::string kGlobalId = "GLOBAL";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The leading number of a text as a formatted stream reads a double: white space skipped, an
// optional sign, digits with an optional "." and exponent; no "inf", "nan" or hex forms.
bool ReadLeadingDouble(const std::string& text, double& out, size_t* used = nullptr)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars itself would accept "inf", "nan" and a minus sign, so this test keeps those out,
    // "+-5" included. A lone "." passes here and fails in from_chars.
    if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.'))
        return false;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    double v = 0;
    auto res = std::from_chars(first, last, v, std::chars_format::general);
    if (res.ec != std::errc())
        return false;
    if (!std::isfinite(v))
        return false;
    out = negative ? -v : v;
    // Counted from the start of the text, white space and sign included: " -2.5kg" gives 5.
    // IsDouble compares this with the full size.
    if (used)
        *used = static_cast<size_t>(res.ptr - text.data());
    return true;
}

} // namespace

const ParameterLimits& Parameter::EmptyLimits()
{
    return kEmptyLimits;
}
const std::string& Parameter::EmptyString()
{
    return kEmptyString;
}
const std::string& Parameter::GlobalId()
{
    return kGlobalId;
}

Parameter::Parameter() = default;

Parameter::Parameter(const std::string& id) : mId(id) {}

Parameter::Parameter(const Parameter& other)
    : ParamChangeListener(), mId(other.mId), mUpdateDepth(other.mUpdateDepth.load())
{
    // The update depth is already copied, so sharing a record during an open update starts
    // collecting on it for this handle too, and the copy then needs its own EndUpdate calls.
    SetData(other.GetData());
}

Parameter& Parameter::operator=(const Parameter& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

Parameter::~Parameter()
{
    // The record may live on through other handles, so this one has to leave its listener list
    // before it goes away.
    if (std::shared_ptr<ParameterData> data = GetData())
        data->RemoveListener(this);
}

std::shared_ptr<ParameterData> Parameter::GetData() const
{
    std::lock_guard<std::mutex> lock(mDataMutex);
    return mData;
}

int Parameter::IdDomain(const std::string& id, const std::string& appId)
{
    // The order decides where tests overlap: "GLOBAL" wins even if the station has that id, and an
    // empty id equal to an empty appId is APPLICATION, not CACHE.
    if (id == kGlobalId)
        return GLOBAL;
    if (id == appId)
        return APPLICATION;
    if (id.empty())
        return CACHE;
    if (id.find('_') == std::string::npos)
        return GROUP;
    return OTHER;
}

int Parameter::GetIdDomain(const std::string& appId) const
{
    return IdDomain(mId, appId);
}

void Parameter::Report(int flags)
{
    ReportOn(GetData(), flags);
}

void Parameter::ReportOn(const std::shared_ptr<ParameterData>& data, int flags)
{
    // Uses the record the caller changed and does not read GetData again, since this handle may
    // have moved to another record meanwhile.
    if (data)
        data->Notify(flags);
    mFlags.fetch_or(flags);
}

std::string Parameter::GetValue() const
{
    std::shared_ptr<ParameterData> data = GetData();
    return data ? data->GetValue() : std::string();
}

long Parameter::AsInt(long def) const
{
    const std::string v = GetValue();
    if (v.empty())
        return def;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would spoil
    // the test below.
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    // The default serves empty values only. Text without a leading number and numbers out of range
    // give 0, while "12abc" gives 12.
    if (end == v.c_str() || errno == ERANGE)
        return 0;
    return n;
}

double Parameter::AsDouble(double def) const
{
    const std::string v = GetValue();
    if (v.empty())
        return def;
    double d;
    // Unlike AsInt, unreadable text falls back to the default: "abc" with a default of 5 gives 5
    // here and 0 there.
    if (!ReadLeadingDouble(v, d))
        return def;
    return d;
}

bool Parameter::IsInt() const
{
    const std::string v = GetValue();
    // An empty value counts as a number because AsInt answers it with the default.
    if (v.empty())
        return true;
    errno = 0;
    char* end = nullptr;
    std::strtol(v.c_str(), &end, 10);
    // The whole text must be used up: " 12" passes because strtol skips leading space, "12 " does
    // not.
    return end != v.c_str() && *end == '\0' && errno != ERANGE;
}

bool Parameter::IsDouble() const
{
    const std::string v = GetValue();
    if (v.empty())
        return true;
    double d;
    size_t used = 0;
    return ReadLeadingDouble(v, d, &used) && used == v.size();
}

void Parameter::SetValue(const std::string& value)
{
    int change = 0;
    std::shared_ptr<ParameterData> data;
    if (IsNull()) {
        CreateData();
        data = GetData();
        // Checked even after CreateData, since another thread may release the record between the
        // two calls.
        if (data)
            change = data->SetFirstValue(value);
    } else {
        data = GetData();
        if (data)
            change = data->SetValue(value);
    }
    ReportOn(data, change);
}

std::string Parameter::GetStoredValue() const
{
    std::shared_ptr<ParameterData> data = GetData();
    return data ? data->GetStoredValue() : std::string();
}

void Parameter::MarkStored(const std::shared_ptr<ParameterData>& record, const ParameterData::Values& written,
                           int flags)
{
    // With no record there are no fields to compare, so the flags are simply cleared.
    if (!record) {
        mFlags.fetch_and(~flags);
        return;
    }
    if (const int change = record->MarkStoredAs(written.value))
        record->Notify(change);
    // Cleared first, then set again for every field changed since the store read it: a setter
    // reports its change after making it, so no change made meanwhile loses its flag.
    mFlags.fetch_and(~flags);
    const ParameterData::Values now = record->GetValues();
    int changed = 0;
    if (now.value != written.value)
        changed |= ParamChangeListener::PP_VALUE;
    if (now.caption != written.caption)
        changed |= ParamChangeListener::PP_CAPTION;
    if (now.description != written.description)
        changed |= ParamChangeListener::PP_DESCRIPTION;
    if (now.restrictions != written.restrictions)
        changed |= ParamChangeListener::PP_RESTRICTIONS;
    // If "5" was written and the value is "6" by now, PP_VALUE comes back and the next store can
    // see it. The mask keeps out bits this call did not clear.
    if (changed & flags)
        mFlags.fetch_or(changed & flags);
}

void Parameter::MarkStored()
{
    if (std::shared_ptr<ParameterData> data = GetData()) {
        if (const int change = data->MarkStored())
            data->Notify(change);
    }
    mFlags.store(0);
}

void Parameter::Revert()
{
    if (std::shared_ptr<ParameterData> data = GetData())
        SetValue(data->GetStoredValue());
    // Must come last, because SetValue has just added its own change to the flags.
    mFlags.store(0);
}

bool Parameter::IsStoredValueChanged() const
{
    std::shared_ptr<ParameterData> data = GetData();
    return data && data->IsStoredValueChanged();
}

bool Parameter::IsEdited() const
{
    std::shared_ptr<ParameterData> data = GetData();
    return data && data->IsEdited();
}

std::string Parameter::GetCaption() const
{
    std::shared_ptr<ParameterData> data = GetData();
    return data ? data->GetCaption() : std::string();
}

std::string Parameter::GetDescription() const
{
    std::shared_ptr<ParameterData> data = GetData();
    return data ? data->GetDescription() : std::string();
}

void Parameter::SetCaption(const std::string& caption)
{
    // Without a record the text is dropped; SetValue is the setter that creates one.
    if (std::shared_ptr<ParameterData> data = GetData())
        ReportOn(data, data->SetCaption(caption));
}

void Parameter::SetDescription(const std::string& description)
{
    if (std::shared_ptr<ParameterData> data = GetData())
        ReportOn(data, data->SetDescription(description));
}

int64_t Parameter::GetRestrictions() const
{
    std::shared_ptr<ParameterData> data = GetData();
    return data ? data->GetRestrictions() : 0;
}

void Parameter::SetRestrictions(int64_t restrictions)
{
    if (std::shared_ptr<ParameterData> data = GetData())
        ReportOn(data, data->SetRestrictions(restrictions));
}

ParameterLimits Parameter::GetLimits() const
{
    std::shared_ptr<ParameterData> data = GetData();
    return data ? data->GetLimits() : kEmptyLimits;
}

void Parameter::SetLimits(const std::string& text)
{
    // No change flags are gathered in this handle for new limits, unlike for the texts and
    // restrictions.
    if (std::shared_ptr<ParameterData> data = GetData())
        data->ParseLimits(text);
}

bool Parameter::IsAllowed(const std::string& value) const
{
    std::shared_ptr<ParameterData> data = GetData();
    // Without a record there are no limits, so every value is allowed.
    return !data || data->IsAllowed(value);
}

void Parameter::BeginUpdate()
{
    if (mUpdateDepth.fetch_add(1) == 0) {
        if (std::shared_ptr<ParameterData> data = GetData())
            data->BeginCollect();
    }
}

int Parameter::EndUpdate()
{
    // An unmatched EndUpdate leaves the depth at 0.
    int depth = mUpdateDepth.load();
    // A failed exchange reloads depth, so the zero test is repeated on the current value and
    // racing calls cannot push the count below 0.
    do {
        if (depth == 0)
            return 0;
    } while (!mUpdateDepth.compare_exchange_weak(depth, depth - 1));
    // The variable holds the depth before the decrement: 1 means the outermost pair has closed,
    // while a nested call at 2 stops here with 0.
    if (depth != 1)
        return 0;
    std::shared_ptr<ParameterData> data = GetData();
    if (!data)
        return 0;
    const int flags = data->EndCollect();
    mFlags.fetch_or(flags);
    return flags;
}

int Parameter::SetData(const std::shared_ptr<ParameterData>& data)
{
    // Held here: `data` may refer to a handle that goes away with the old record's last listener.
    std::shared_ptr<ParameterData> incoming = data;
    std::shared_ptr<ParameterData> old = GetData();
    if (incoming == old)
        return 0;
    if (mUpdateDepth.load() > 0) {
        // BeginUpdate had no record to start on, as when CopyFrom fills an empty handle, so
        // collecting begins on the incoming one. The EndUpdate that follows then finds it
        // collecting.
        if (!old) {
            if (incoming)
                incoming->BeginCollect();
        } else {
            old->EndCollect();
        }
    }
    // Fields can be compared only between two records; gaining the first or dropping the last
    // reports everything as changed.
    const int change = (old && incoming) ? old->Compare(*incoming) : ParamChangeListener::PP_ALL;
    {
        std::lock_guard<std::mutex> lock(mDataMutex);
        // The record really replaced: another thread may have swapped it since it was read above.
        old = std::exchange(mData, incoming);
    }
    if (old)
        old->RemoveListener(this);
    if (incoming) {
        incoming->AddListener(this);
        // When another thread has replaced the record meanwhile, its swap may have taken this
        // handle off `incoming` before it was added; a handle stays listed only with its own record.
        if (GetData() != incoming)
            incoming->RemoveListener(this);
        // Comes after AddListener, so this handle is already registered when the change is
        // announced.
        incoming->Notify(change);
    }
    mFlags.fetch_or(change);
    return change;
}

int Parameter::CreateData()
{
    return SetData(std::make_shared<ParameterData>());
}

int Parameter::ReleaseData()
{
    // Only this handle lets go; others sharing the record keep it.
    return SetData(nullptr);
}

int Parameter::Assign(const Parameter& other)
{
    mId = other.mId;
    return SetData(other.GetData());
}

int Parameter::ShareData(const Parameter& other)
{
    // Takes the record but keeps this handle's own id, which Assign would replace.
    return SetData(other.GetData());
}

int Parameter::CopyFrom(const Parameter& other)
{
    // One read of the other's record, so that value, texts and limits belong together.
    const std::shared_ptr<ParameterData> source = other.GetData();
    const ParameterData::Values v = source ? source->GetValues() : ParameterData::Values();
    // Brackets the setters so their changes are collected and returned together. Inside an update
    // the caller already opened, EndUpdate returns 0 and the flags arrive with the outer call.
    BeginUpdate();
    // Goes first because it creates a missing record, which the setters after it need.
    SetValue(v.value);
    SetDescription(v.description);
    SetCaption(v.caption);
    SetRestrictions(v.restrictions);
    if (std::shared_ptr<ParameterData> data = GetData())
        data->SetLimits(v.limits);
    return EndUpdate();
}
