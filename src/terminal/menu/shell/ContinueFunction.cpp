/*
 * Chooses what the Continue button does by testing conditions in falling order of priority and
 * returning at the first that holds: error lock, other locks, lost master, pause or error phase,
 * pending command. ReadLocks fills the lock fields of the state; the master's fields must come
 * from elsewhere before ComputeContinueFunction runs. Rights and texts arrive as callables, so the
 * choice depends on its arguments alone.
 */
#include "menu/shell/ContinueFunction.h"

#include "fwk/base/Utf8.h"
#include "fwk/locks/TLocks.h"

namespace menushell {

ContinueFunction ComputeContinueFunction(const ContinueState& s, const std::function<bool(int)>& hasRight,
                                         const std::function<std::string(int, const std::string&)>& text)
{
    ContinueFunction f;
    if (s.errorLock) {
        f.line1 = "Error";
        f.code = -1;
        f.active = false;
        return f;
    }
    if (s.anyLock) {
        if (s.restartLock) {
            f.line1 = text(1530, "Restart");
            f.code = hasRight(9) ? 4 : -4;
        } else {
            f.line1 = text(759, "Unlock");
            if (!s.topLockDescription.empty())
                f.line2 = "(" + MyUtils::ToLower(s.topLockDescription) + ")";
            f.code = hasRight(14) ? 1 : -1;
        }
        return f;
    }
    if (s.masterLost || s.noMaster) {
        f.line1 = "Master lost";
        f.line2 = s.noMaster ? "(none online)" : "(no answer)";
        f.code = 0;
        f.active = false;
        return f;
    }
    // Phase 0 names the pause and 51 to 99 an error, so phase 63 gives the second line "(from
    // error 63)"; the default -1 falls through to the pending command.
    if (s.phase == 0 || (s.phase >= 51 && s.phase <= 99)) {
        f.line1 = text(607, "Continue");
        f.line2 = s.phase == 0 ? "(from game pause)" : "(from error " + std::to_string(s.phase) + ")";
        f.code = hasRight(13) ? 2 : -2;
        // Comes after the test of right 13 because it overrides either result: at phase 81 with
        // detail 0x10 and no right 45 the code is -3, whether it was 2 or -2. The default detail
        // -1 has both bits set and counts as well.
        if (!hasRight(45) && s.phase == 81 && (s.phaseDetail & 0x11) != 0)
            f.code = -3;
        return f;
    }
    if (s.pendingCommand == -1 || s.pendingCommand == 20) {
        f.line1 = "Status OK";
        f.code = 0;
        return f;
    }
    f.line1 = text(612, "Cancel");
    f.code = hasRight(9) ? 3 : -4;
    switch (s.pendingCommand) {
    case 100: f.line2 = "(" + text(1530, "Restart") + " " + text(1711, "Gaming Machine") + ")"; break;
    case 101:
    case 107: f.line2 = "(" + text(1530, "Restart") + " " + text(641, "ALL Playb.") + ")"; break;
    case 102:
    case 103: f.line2 = "(power save mode)"; break;
    case 106: f.line2 = "(" + text(1529, "Power OFF") + ")"; break;
    case 110: f.line2 = "(database service)"; break;
    case 120:
    case 121: f.line2 = "(" + text(669, "Money Collect") + ")"; break;
    default: f.line2 = "last command"; break;
    }
    return f;
}

void ReadLocks(const TLocks* locks, ContinueState& state)
{
    if (locks == nullptr)
        return;
    state.errorLock = locks->IsLocked(16);
    state.anyLock = locks->GetLockLevel() != 0;
    state.restartLock = locks->IsLocked(30) || locks->IsLocked(17) || locks->IsLocked(22) || locks->IsLocked(31);
    // Left as it was when no lock is set; the description is read only under anyLock.
    if (state.anyLock)
        state.topLockDescription = locks->GetLockEntry(locks->GetTopLockId()).description;
}

} // namespace menushell
