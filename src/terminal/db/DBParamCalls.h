#pragma once
// The DB manager's calls that read, write or delete the parameter of a given client id as tasks of
// their own (for modules that touch another station's or a domain's stored parameter directly).
// Free functions over a TDBManager, so the manager itself needs no knowledge of the storage.
#include "db/TGameDBSrv.h"

#include <string>

class Parameter;
class TDBManager;

namespace dbparams {

// Waits for GET_PARAM of the client id (flags 11); the empty Parameter when nothing is stored, the
// task failed or the wait ended first. waitMs bounds the wait (0: none, but the main and draw
// threads of the running station always wait within the manager's bound); known (when given)
// tells whether the answer came from the database, so "nothing stored" and "could not ask" can be
// told apart.
Parameter GetSpecificParam(TDBManager& manager, const std::string& client, const std::string& name,
                           unsigned waitMs = 0, bool* known = nullptr);
// Queues SET_PARAM (batched, in a transaction); logChange false sends "NOCHANGELOG". Does not wait.
void SetSpecificParam(TDBManager& manager, const std::string& client, const std::string& changer,
                      const std::string& name, const std::string& value, const std::string& caption,
                      const std::string& description, bool logChange);
// The same, waiting for the answer (at most waitMs, 0: no limit); the empty answer when the task
// failed or did not commit within the wait.
TGameDBSrv::SetParamResult SetSpecificParamSync(TDBManager& manager, const std::string& client,
                                                const std::string& changer, const std::string& name,
                                                const std::string& value, const std::string& caption,
                                                const std::string& description, bool logChange,
                                                unsigned waitMs = 0);
// The changer SET_PARAM enters in the change log for a change of this station made by someone (see
// wsfwk_sdl2::TParamMan::GetChangeAuthor): the station's id and the author in brackets, cut to the
// 64 bytes the log keeps (never inside a character).
std::string ChangerText(const std::string& stationId, const std::string& author);
// Queues the delete of the client's row of the name (batched, in a transaction). Does not wait.
void DeleteSpecificParam(TDBManager& manager, const std::string& client, const std::string& name);

} // namespace dbparams
