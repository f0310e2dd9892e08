/*
 * Gives each parameter handle its id and its access to a value record that several handles may
 * share. Setters change the record and pass change flags through Report, so the record's listeners
 * hear of it and the flags stay in this handle until MarkStored or Revert clears them. SetData is
 * where a handle changes records, and it keeps the listener registration in step with the pointer.
 * BeginUpdate and EndUpdate bracket several changes so that they go out as one notification.
 */
#include "fwk/Parameter.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Getters return references, so a handle without a record needs objects of static lifetime to
// refer to.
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
    // from_chars would accept "inf", "nan" and a minus sign of its own; requiring a digit or a
    // point here rules those out, and with them "--5".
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
    // Counted from the start of the text, white space and sign included: " -2.5kg" gives 5, which
    // IsDouble compares with the full length.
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

// The record is attached through SetData, not copied as a pointer, because the new handle must be
// registered as a listener of its own.
Parameter::Parameter(const Parameter& other) : ParamChangeListener(), mId(other.mId), mUpdateDepth(other.mUpdateDepth)
{
    SetData(other.mData);
}

Parameter& Parameter::operator=(const Parameter& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

// The record holds plain pointers to its listeners; without this removal it would call a destroyed
// handle at the next change.
Parameter::~Parameter()
{
    if (mData)
        mData->RemoveListener(this);
}

// The order of the tests matters: "GLOBAL" has no underscore and would otherwise count as a group.
// With the application id "A_1", "A_1" gives APPLICATION, "A" gives GROUP and "A_2" gives OTHER.
int Parameter::IdDomain(const std::string& id, const std::string& appId)
{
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
    if (mData)
        mData->Notify(flags);
    mFlags |= flags;
}

const std::string& Parameter::GetValue() const
{
    return mData ? mData->value : kEmptyString;
}

// The default stands in for an empty value only. Text without a leading number and numbers out of
// range give 0, while "12abc" gives 12.
long Parameter::AsInt(long def) const
{
    const std::string& v = GetValue();
    if (v.empty())
        return def;
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    if (end == v.c_str() || errno == ERANGE)
        return 0;
    return n;
}

// Unlike AsInt, unreadable text also gives the default here.
double Parameter::AsDouble(double def) const
{
    const std::string& v = GetValue();
    if (v.empty())
        return def;
    double d;
    if (!ReadLeadingDouble(v, d))
        return def;
    return d;
}

// The number must reach the end of the text: " 12" passes, "12 " does not. An empty value passes,
// as it does in IsDouble.
bool Parameter::IsInt() const
{
    const std::string& v = GetValue();
    if (v.empty())
        return true;
    errno = 0;
    char* end = nullptr;
    std::strtol(v.c_str(), &end, 10);
    return end != v.c_str() && *end == '\0' && errno != ERANGE;
}

bool Parameter::IsDouble() const
{
    const std::string& v = GetValue();
    if (v.empty())
        return true;
    double d;
    size_t used = 0;
    return ReadLeadingDouble(v, d, &used) && used == v.size();
}

// The first value becomes the stored value too, so a fresh record does not count as changed. Later
// values must differ and pass the limits; otherwise the old value stays and nobody is told.
void Parameter::SetValue(const std::string& value)
{
    int change = 0;
    if (IsNull()) {
        CreateData();
        if (mData) {
            mData->storedValue = value;
            mData->value = value;
            change = ParamChangeListener::PP_ALL;
        }
    } else if (mData && value != mData->value && IsAllowed(value)) {
        mData->value = value;
        change = ParamChangeListener::PP_VALUE;
    }
    Report(change);
}

const std::string& Parameter::GetStoredValue() const
{
    return mData ? mData->storedValue : kEmptyString;
}

void Parameter::MarkStored()
{
    if (mData && mData->storedValue != mData->value) {
        mData->storedValue = mData->value;
        mData->Notify(ParamChangeListener::PP_STORED_VALUE);
    }
    // Cleared even when both values were already equal: afterwards this handle has no changes
    // pending.
    mFlags = 0;
}

void Parameter::Revert()
{
    // The copy keeps the argument independent of the record while listeners run; the value still
    // passes through the limits check in SetValue.
    if (mData)
        SetValue(std::string(mData->storedValue));
    mFlags = 0;
}

bool Parameter::IsStoredValueChanged() const
{
    return mData && mData->value != mData->storedValue;
}

const std::string& Parameter::GetCaption() const
{
    return mData ? mData->caption : kEmptyString;
}

const std::string& Parameter::GetDescription() const
{
    return mData ? mData->description : kEmptyString;
}

void Parameter::SetCaption(const std::string& caption)
{
    if (!mData || mData->caption == caption)
        return;
    mData->caption = caption;
    Report(ParamChangeListener::PP_CAPTION);
}

void Parameter::SetDescription(const std::string& description)
{
    if (!mData || mData->description == description)
        return;
    mData->description = description;
    Report(ParamChangeListener::PP_DESCRIPTION);
}

int64_t Parameter::GetRestrictions() const
{
    return mData ? mData->restrictions : 0;
}

void Parameter::SetRestrictions(int64_t restrictions)
{
    if (!mData || mData->restrictions == restrictions)
        return;
    mData->restrictions = restrictions;
    Report(ParamChangeListener::PP_RESTRICTIONS);
}

const ParameterLimits& Parameter::GetLimits() const
{
    return mData ? mData->limits : kEmptyLimits;
}

void Parameter::SetLimits(const std::string& text)
{
    if (mData)
        mData->ParseLimits(text);
}

bool Parameter::IsAllowed(const std::string& value) const
{
    if (!mData || !mData->limits.HasEntries())
        return true;
    return mData->limits.IsAllowed(value);
}

// Calls nest, and only the outermost one switches the record to collecting. That state belongs to
// the record, so changes made through its other handles are gathered as well.
void Parameter::BeginUpdate()
{
    if (mUpdateDepth++ == 0 && mData)
        mData->BeginCollect();
}

// Inner and unmatched calls return 0. The outermost returns the gathered bits, such as 3 after a
// value and a caption change.
int Parameter::EndUpdate()
{
    if (mUpdateDepth == 0)
        return 0;
    if (--mUpdateDepth != 0 || !mData)
        return 0;
    const int flags = mData->EndCollect();
    mFlags |= flags;
    return flags;
}

int Parameter::SetData(const std::shared_ptr<ParameterData>& data)
{
    if (data == mData)
        return 0;
    if (mUpdateDepth > 0) {
        if (!mData) {
            // The update began before there was a record, so collecting starts on the arriving one
            // and EndUpdate finds something to end.
            if (data)
                data->BeginCollect();
        } else {
            mData->EndCollect();
        }
    }
    // Only two real records can be compared; gaining a first record or giving up the last one
    // counts as a change of everything.
    const int change = (mData && data) ? mData->Compare(*data) : ParamChangeListener::PP_ALL;
    // `data` may refer to a handle that goes away with the old record's last listener.
    std::shared_ptr<ParameterData> keep = data;
    if (mData)
        mData->RemoveListener(this);
    mData = keep;
    if (mData) {
        mData->AddListener(this);
        mData->Notify(change);
    }
    mFlags |= change;
    return change;
}

int Parameter::CreateData()
{
    return SetData(std::make_shared<ParameterData>());
}

int Parameter::ReleaseData()
{
    return SetData(nullptr);
}

int Parameter::Assign(const Parameter& other)
{
    mId = other.mId;
    return SetData(other.mData);
}

int Parameter::ShareData(const Parameter& other)
{
    return SetData(other.mData);
}

int Parameter::CopyFrom(const Parameter& other)
{
    // SetValue comes first because it can create the record that the other setters need; they do
    // nothing without one. The value is therefore checked against the limits held before the copy.
    BeginUpdate();
    SetValue(other.GetValue());
    SetDescription(other.GetDescription());
    SetCaption(other.GetCaption());
    SetRestrictions(other.GetRestrictions());
    if (mData)
        mData->limits = other.GetLimits();
    return EndUpdate();
}
