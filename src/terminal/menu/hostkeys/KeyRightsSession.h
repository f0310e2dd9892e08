#pragma once
// What the key panels share while keys are programmed: the rights of the key that was present when
// the key programming panel was last shown (the operator's rights; empty outside a session) and the
// clipboard of the key permissions panels (kept for the program's lifetime).
//
// A session is open while the operator's rights hold "Key program": outside it the permission panels
// show no switch and store nothing. A position at or beyond the end of a rights text is not granted.
//
// Threads: the main loop only (the panels' logic and actions); no lock.
#include <string>

namespace hostkeys {

class KeyRightsSession {
public:
    // Written by the key programming panel's show; cleared when it hides.
    static void SetOperatorRights(const std::string& rights);
    static void ClearOperatorRights() { SetOperatorRights(""); }
    static const std::string& OperatorRights();
    // Who the operator is ("Key 1 - Name"), written with the rights: the author of the key
    // parameters stored in the session, whichever key is present when they are stored.
    static void SetOperator(const std::string& author);
    static const std::string& Operator();

    static void SetClipboard(const std::string& rights);
    static const std::string& Clipboard();

    // The operator may grant the position: it is granted in the operator's rights, or the operator
    // holds "Program MasterKey", which grants every position.
    static bool MayGrant(int position);
    // The operator's rights hold "Key program".
    static bool InSession();
};

} // namespace hostkeys
