#pragma once
// The setup panel "Master Computer Configuration utility" (the setup menu's "Peripheral Setup"):
// the installation's machine name (read only), the master's e-mail reporting (SMTP host, user and
// password, each a whole file on the master; ten recipient parameters in two groups of five), the
// master's network state and the station's four doors (every 5 s while shown), and three network
// buttons run on the master: NET REST. (restarts its network, tunnel and firewall for every
// station, so it asks for a second press), NET INFO and PING.
//
// No GUI thread waits on the master: the three file reads at a show, the status query and the two
// tests run on the panel's worker, one at a time, and hand their answers to the main loop (queue
// 0). A status query still running when the next period comes skips that period. Every line the
// panel sends is a constant but the SMTP writes, which go through the configuration-file lines
// (values travel encoded; control characters refused). The SMTP password is never read back: the
// master only says whether its file holds one, the field then shows a fixed placeholder, and a
// new password is written with owner-only permissions.
//
// The three buttons, from the screen or the player keyboard's help, pay and language keys, act
// only while the panel shows and the present key holds the right that opens it (25).
//
// Threads: logic, action, AfterSaveData and the answers on the main loop; OnShowBegin on the draw
// thread (it only posts work); the worker only calls the master link.
#include "game/master/RNGData.h"
#include "menu/setup/TFileParamEdit.h"
#include "menu/setup/TSetupBase.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TStyleConfirmButton2;
class TStyleButton2;
class TStyleLabel;
class TDBEdit;
namespace gcn {
class SDLTrueTypeFont;
}
namespace MyUtils {
class TBackgroundQueue;
}

namespace hostkeys {

// The password field: the master tells only whether the file holds a password, which the field
// shows as a fixed placeholder; typing over the placeholder starts a new value; the write makes
// the file readable by its owner only.
class TSecretFileEdit : public TFileParamEdit {
public:
    static constexpr const char* kPlaceholder = "********";
    using TFileParamEdit::TFileParamEdit;

    std::string ReadLine() const override;
    void TakeAnswer(const std::string& answer, bool answered) override;
    void keyPressed(gcn::KeyEvent& event) override;

protected:
    std::string WriteLine(const std::string& value, std::string* problem) const override;
};

class TGPRSConfig : public TSetupBase {
public:
    static constexpr int kRightMasterSetup = 25;
    static constexpr uint32_t kStatusPeriodMs = 5000;
    static constexpr unsigned kScriptWaitMs = 1000;
    static constexpr const char* kPingHost = "www.google.com";
    static constexpr const char* kPending = "\xE2\x80\xA6";   // "…" while a read is on its way
    static constexpr const char* kSmtpHostFile = "/WheelHost/config/cfg.email_smtp_host";
    static constexpr const char* kSmtpUserFile = "/WheelHost/config/cfg.email_username";
    static constexpr const char* kSmtpPasswordFile = "/WheelHost/config/cfg.email_password";
    static const char* const kStatusLine;
    static const char* const kNetRestartLine;
    static std::string PingLine();

    // The link the lines go to; by default the wheel registry's default one.
    using LinkSource = std::function<MasterLinkPtr()>;

    TGPRSConfig(gcn::Container* parent, int x, int y, int width, int height, LinkSource links = {});
    ~TGPRSConfig() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void SetCaptions() override;
    // Refuses SMTP values with control characters (each file holds one line).
    std::string Validate(const std::string& domainId) override;
    void AfterSaveData(const std::string& domainId) override;

    TFileParamEdit* GetSmtpField(int index) const { return mSmtpFields[static_cast<size_t>(index)]; }
    TDBEdit* GetRecipientField(int n) const { return mRecipients[static_cast<size_t>(n - 1)]; }
    TDBEdit* GetNameField() const { return mpNameField; }
    TStyleLabel* GetNetworkStatusLabel() const { return mpNetworkStatusLabel; }
    // 0 big, 1 small, 2 logic, 3 deposit box (the rows' order).
    TStyleLabel* GetDoorStatusLabel(int row) const { return mDoorStates[static_cast<size_t>(row)]; }
    TStyleButton2* GetButton(const std::string& id) const;
    // Jobs posted to the worker whose answers the main loop has not taken yet.
    int PendingJobs() const { return mPending.load(); }
    // The next frame asks for the status at once (as after a show).
    void RefreshNow() { mLastStatusCheck = 0; }
    // Status queries started since construction (skipped periods not counted).
    int StatusQueries() const { return mStatusQueries; }
    // The network state a status answer gives.
    static const char* NetworkState(const std::string& answer);

private:
    MasterLinkPtr Link() const;
    bool MayAct() const;
    void Post(const std::string& line, std::function<void(const std::string&, bool)> done);
    void RefreshStatus();
    void RefreshDoors();
    void RestartNetwork();
    void NetInfo();
    void Ping();
    TStyleLabel* SectionTitle(const std::string& text, int x, int y, int width);
    TStyleLabel* Plain(const std::string& text, int x, int y, int width);

    LinkSource mLinks;
    uint32_t mLastStatusCheck = 0;
    int mStatusQueries = 0;
    TDBEdit* mpNameField = nullptr;
    std::array<TFileParamEdit*, 3> mSmtpFields{};
    std::array<TDBEdit*, 10> mRecipients{};
    std::array<TStyleLabel*, 10> mRecipientCaptions{};
    TStyleLabel* mpEmailReportingTitle = nullptr;
    TStyleLabel* mpEventReportTitle = nullptr;
    TStyleLabel* mpFinanceReportTitle = nullptr;
    TStyleLabel* mpNetworkStatusTitle = nullptr;
    TStyleLabel* mpEth0Label = nullptr;
    TStyleLabel* mpNetworkStatusLabel = nullptr;
    TStyleLabel* mpDoorsStatusTitle = nullptr;
    std::array<TStyleLabel*, 4> mDoorCaptions{};
    std::array<TStyleLabel*, 4> mDoorStates{};
    TStyleConfirmButton2* mpNetRestButton = nullptr;
    TStyleButton2* mpNetInfoButton = nullptr;
    TStyleButton2* mpPingButton = nullptr;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpTitleFont;

    // What the worker shares with the main loop.
    std::shared_ptr<std::atomic<bool>> mAlive = std::make_shared<std::atomic<bool>>(true);
    std::atomic<int> mPending{0};
    std::atomic<bool> mStatusRunning{false};
    std::unique_ptr<MyUtils::TBackgroundQueue> mpWorker;
};

} // namespace hostkeys
