/*
 * Holds the operator's rights, the operator's name and the copied rights as three process-wide
 * texts, and answers from the first whether a session is open and which positions may be granted.
 */
#include "menu/hostkeys/KeyRightsSession.h"

#include "game/keys/TAdminKey.h"

namespace hostkeys {
namespace {

// Built on first use, so a call made during static initialization already finds a valid text.
std::string& OperatorText()
{
    static std::string text;
    return text;
}

std::string& OperatorName()
{
    static std::string text;
    return text;
}

std::string& ClipboardText()
{
    static std::string text;
    return text;
}

} // namespace

void KeyRightsSession::SetOperatorRights(const std::string& rights) { OperatorText() = rights; }

const std::string& KeyRightsSession::OperatorRights() { return OperatorText(); }

void KeyRightsSession::SetOperator(const std::string& author) { OperatorName() = author; }

const std::string& KeyRightsSession::Operator() { return OperatorName(); }

void KeyRightsSession::SetClipboard(const std::string& rights) { ClipboardText() = rights; }

const std::string& KeyRightsSession::Clipboard() { return ClipboardText(); }

bool KeyRightsSession::MayGrant(int position)
{
    // Read at each call, so clearing the operator's rights takes effect at once.
    const std::string& rights = OperatorText();
    return adminkeys::CheckRight(rights, position) || adminkeys::CheckRight(rights, AR_PROGRAM_MASTER_KEY);
}

bool KeyRightsSession::InSession() { return adminkeys::CheckRight(OperatorText(), AR_KEY_PROGRAM); }

} // namespace hostkeys
