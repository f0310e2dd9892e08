/*
 * Gives the menu panels short free functions over the modules held by the panel base and over the
 * application, so that a panel need not test for an absent module itself. The lookups run again on
 * each call and keep no pointer. Without a key system the rights are refused and the names fall
 * back to a fixed word. The one function with a delayed effect is QuitWithCommand, which leaves a
 * timed task behind.
 */
#include "menu/shell/ShellCommon.h"

#include "db/TDBEventHandler.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/TPanelBase.h"
#include "lang/TLangMessages.h"

namespace menushell {

namespace {
constexpr uint32_t kQuitDelayMs = 100;
}

std::string MenuText(int id, const std::string& defaultText)
{
    TLangMessages* lang = stylecomp::FindLangMessages();
    return lang != nullptr ? lang->GetMessage(id, defaultText, TPanelBase::GetMenuLanguage()) : defaultText;
}

TAdminKeySystem* KeySystem()
{
    // The cast gives null both for an absent module and for one of another type, so callers need a
    // single null test.
    return dynamic_cast<TAdminKeySystem*>(TPanelBase::GetModule(&TPanelBase::Shared::adminKeySystem));
}

TRNGManager* WheelRegistry()
{
    return dynamic_cast<TRNGManager*>(TPanelBase::GetModule(&TPanelBase::Shared::rngManager));
}

bool HasRight(int index)
{
    TAdminKeySystem* keys = KeySystem();
    return keys != nullptr && keys->HasRight(index);
}

bool IsAttendantAuthenticated()
{
    TAdminKeySystem* keys = KeySystem();
    return keys != nullptr && keys->IsAuthenticated(true);
}

std::string AttendantAuthor()
{
    TAdminKeySystem* keys = KeySystem();
    return keys != nullptr ? keys->DescribeCurrentKey() : std::string("attendant");
}

std::string AttendantForLog()
{
    TAdminKeySystem* keys = KeySystem();
    return keys != nullptr ? keys->DescribeOrigin(AttendantOrigin::AttendantKey()) : std::string("attendant");
}

void PostValue(const char* name, intptr_t value)
{
    // The number travels in the pointer itself: a receiver must cast it back and not dereference
    // it.
    if (gApplication != nullptr)
        gApplication->PostAction(name, reinterpret_cast<void*>(value), wsfwk_sdl2::AHT_ANY);
}

void QuitWithCommand(bool powerOff)
{
    if (gApplication == nullptr)
        return;
    PostValue("ShutDown", 0);
    Logf(3, 0, powerOff ? "*** %s POWER_OFF ***" : "*** %s RESTART ***", gApplication->GetAppId().c_str());
    const char* name = powerOff ? "SHUTDOWN" : "RESTART";
    // The lambda runs after this function has returned. It captures only a pointer to a string
    // literal, which lives as long as the program, and looks up gApplication afresh; a null
    // application then ends in the "No command handler" line.
    auto* task = new wsfwk_sdl2::TtthLambda(
                              [name] {
                                  auto* handler = dynamic_cast<TDBEventHandler*>(gApplication);
                                  if (handler == nullptr) {
                                      Logf(LOG_ERROR, 0, "No command handler for %s", name);
                                      return;
                                  }
                                  handler->OnDBCommand(DBCommand(name), "");
                              },
                              kQuitDelayMs, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                              powerOff ? "Shutdown task" : "Restart task");
    // A null result means that the application did not take the task, so it is still owned here
    // and must be deleted.
    if (gApplication->AddTask(task, 0) == nullptr)
        delete task;
}

} // namespace menushell
