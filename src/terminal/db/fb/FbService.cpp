// The server's service manager, used to switch forced writes of a database file.
#include <vector>

#include "db/fb/FbObjects.h"

namespace IBPP::detail {
namespace {

// Switches a database file between synchronous and asynchronous writes through the server's
// service manager, which has its own handle apart from any database connection. Connect must come
// first; SetSyncWrite then sends one request and blocks in Wait until the server has finished it.
// Failures surface as exceptions from Check, except in the destructor, which swallows them.
class ServiceImpl : public IService {
public:
    ServiceImpl(std::string server, std::string user, std::string password, int connectTimeout)
        : mServer(std::move(server)), mUser(std::move(user)), mPassword(std::move(password)),
          mConnectTimeout(connectTimeout)
    {
    }
    ~ServiceImpl() override
    {
        try {
            Disconnect();
        } catch (...) {
            // Detaching from a service manager that went away cannot fail in a way that matters.
        }
    }

    void Connect() override
    {
        if (mHandle) return;
        ParamBlock spb(isc_spb_version);
        spb.AddTag(isc_spb_current_version);
        if (!mUser.empty()) spb.AddString(isc_spb_user_name, mUser);
        if (!mPassword.empty()) spb.AddString(isc_spb_password, mPassword);
        // A timeout of zero or less is not sent, which leaves the library's own default in force.
        if (mConnectTimeout > 0) spb.AddInt(isc_spb_connect_timeout, mConnectTimeout);
        std::string name = ConnectString(mServer, "service_mgr");
        ISC_STATUS_ARRAY status;
        isc_svc_handle h = 0;
        isc_service_attach(status, 0, name.c_str(), &h, static_cast<unsigned short>(spb.Size()), spb.Data());
        Check(status, "Service::Connect");
        mHandle = h;
    }

    bool Connected() const override { return mHandle != 0; }

    void Disconnect() override
    {
        if (!mHandle) return;
        ISC_STATUS_ARRAY status;
        isc_service_detach(status, &mHandle);
        // Cleared before the check, so a failed detach still leaves the object disconnected and a
        // later Connect attaches anew.
        mHandle = 0;
        Check(status, "Service::Disconnect");
    }

    void SetSyncWrite(const std::string& databaseName, bool sync) override
    {
        if (!mHandle) throw LogicException("Service::SetSyncWrite", "service is not connected");
        ParamBlock req(isc_action_svc_properties);
        // Service requests carry strings with a two-byte length, hence AddString2 here, while the
        // attach block above uses one byte.
        req.AddString2(isc_spb_dbname, databaseName);
        req.AddTag(isc_spb_prp_write_mode);
        // The write mode is a bare byte after its tag, with no length, so AddTag writes the value
        // too.
        req.AddTag(sync ? isc_spb_prp_wm_sync : isc_spb_prp_wm_async);
        ISC_STATUS_ARRAY status;
        isc_service_start(status, &mHandle, nullptr, static_cast<unsigned short>(req.Size()), req.Data());
        Check(status, "Service::SetSyncWrite");
        // The start call returns once the action is under way, so returning without waiting could
        // report success too early.
        Wait();
    }

private:
    // Reads the service's output to its end; the server answers "to end of output" once the
    // action has finished.
    void Wait()
    {
        char item = isc_info_svc_to_eof;
        std::vector<char> buf(16384);
        for (;;) {
            ISC_STATUS_ARRAY status;
            isc_service_query(status, &mHandle, nullptr, 0, nullptr, 1, &item, static_cast<unsigned short>(buf.size()),
                              buf.data());
            Check(status, "Service::Wait");
            const char* p = buf.data();
            if (*p != isc_info_svc_to_eof) return;
            auto len = static_cast<unsigned short>(isc_vax_integer(p + 1, 2));
            // Skips the item byte, the two length bytes and the text: with a length of 5 the next
            // item is at offset 8. If it says truncated, the buffer was too small for all the
            // output and the loop asks for more.
            p += 3 + len;
            if (*p != isc_info_truncated) return;   // isc_info_end: all output read, the action ended
        }
    }

    std::string mServer, mUser, mPassword;
    int mConnectTimeout = 0;
    isc_svc_handle mHandle = 0;
};

} // namespace
} // namespace IBPP::detail

namespace IBPP {

Service ServiceFactory(const std::string& server, const std::string& user, const std::string& password,
                       int connectTimeout)
{
    // Only builds the object; nothing is sent to the server until Connect.
    return Service(std::make_shared<detail::ServiceImpl>(server, user, password, connectTimeout));
}

} // namespace IBPP
