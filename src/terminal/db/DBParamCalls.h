#pragma once
// The DB manager's calls that read, write or delete the parameter of a given client id as tasks of
// their own (for modules that touch another station's or a domain's stored parameter directly).
// Free functions over a TDBManager, so the manager itself needs no knowledge of the storage.
#include "db/TGameDBSrv.h"

#include <string>

class Parameter;
class TDBManager;

namespace dbparams {

// Waits for GET_PARAM of the client id (flags 11); the empty Parameter when nothing is stored or the
// task failed.
Parameter GetSpecificParam(TDBManager& manager, const std::string& client, const std::string& name);
// Queues SET_PARAM (batched, in a transaction); logChange false sends "NOCHANGELOG". Does not wait.
void SetSpecificParam(TDBManager& manager, const std::string& client, const std::string& changer,
                      const std::string& name, const std::string& value, const std::string& caption,
                      const std::string& description, bool logChange);
// The same, waiting for the answer; the empty answer when the task failed.
TGameDBSrv::SetParamResult SetSpecificParamSync(TDBManager& manager, const std::string& client,
                                                const std::string& changer, const std::string& name,
                                                const std::string& value, const std::string& caption,
                                                const std::string& description, bool logChange);
// Queues the delete of the client's row of the name (batched, in a transaction). Does not wait.
void DeleteSpecificParam(TDBManager& manager, const std::string& client, const std::string& name);

} // namespace dbparams
