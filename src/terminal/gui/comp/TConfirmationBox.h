#pragma once
// A panel that asks the player to confirm one thing: a message, three detail lines and two buttons,
// OK and Cancel, whose second caption lines name the betting keyboard's first-dozen and second-dozen
// keys, so the choice can be made by touch or on the keyboard. OK posts the named action and hides
// the box 300 ms later; Cancel only hides it.
//
// Threads: action in the main loop's GUI logic; the hide task on queue 0 (it leaves with the box);
// drawing on the draw thread.
#include "gui/SlideTasks.h"
#include "gui/comp/TStyleContainer.h"

#include <memory>
#include <string>
#include <vector>

namespace gcn {
class SDLTrueTypeFont;
}
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}
class IHumanInputDevices;
class TLangMessages;
class TStyleButton2;
class TStyleLabel;

class TConfirmationBox : public TStyleContainer {
public:
    static constexpr uint32_t kHideDelayMs = 300;

    TConfirmationBox(gcn::Container* parent, int x, int y, int width, int height, const std::string& message,
                     const std::string& confirmAction);
    ~TConfirmationBox() override;

    void action(const gcn::ActionEvent& event) override;
    void SetActionName(const std::string& name) { mConfirmAction = name; }
    void SetMessage(const std::string& text);
    void SetLines(const std::string& line1, const std::string& line2, const std::string& line3);
    void Show();
    void Hide();

    TStyleButton2* GetOkButton() const { return mpOk.get(); }
    TStyleButton2* GetCancelButton() const { return mpCancel.get(); }
    TStyleLabel* GetMessageLabel() const { return mpMessage.get(); }
    TStyleLabel* GetLine(int i) const { return i >= 0 && i < 3 ? mpLines[i].get() : nullptr; }

private:
    std::unique_ptr<TStyleButton2> AddButton(const std::string& id, const std::string& caption, int x, int y, int width,
                                             int height, const char* normal, const char* pressed, const char* highlight,
                                             const char* disabled, const std::string& line2, gcn::Color colour);
    std::unique_ptr<TStyleLabel> AddLabel(const std::string& text, int x, int y, int width, int height,
                                          const gcn::Color& colour, gcn::Font* font);
    void OnHideTask(wsfwk_sdl2::TTimedTaskHandler* task, void* data);

    TLangMessages* mpLang = nullptr;
    IHumanInputDevices* mpInput = nullptr;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpBold;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpRegular;
    std::unique_ptr<TStyleLabel> mpMessage;
    std::unique_ptr<TStyleLabel> mpLines[3];
    std::unique_ptr<TStyleButton2> mpOk;
    std::unique_ptr<TStyleButton2> mpCancel;
    std::string mConfirmAction;
    slidetasks::PendingTasks mHideTasks;
};
