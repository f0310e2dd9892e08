#pragma once
// The station's contact with its operating system: background shell commands, device status
// files, file tests and keeping the window above the others.
#include <string>
#include <vector>

namespace MyUtils {

// Starts the command through the shell in the background; nobody waits for it and its exit
// status is not looked at. Goes through the command runner in force, on a thread of its own: the
// caller does not wait even for the command to be started (a fork of the station takes tens of
// milliseconds on a busy machine).
void SystemAsync(const std::string& command);
// The same for a command that puts something into a state (the second screen shown or hidden):
// one for a kind that comes while an earlier one of that kind still waits to be started takes its
// place, so a burst of changes starts the first and the latest, never a backlog.
void SystemAsyncState(const std::string& kind, const std::string& command);
// Waits until every command of SystemAsync and SystemAsyncState asked before has been started.
void FlushSystemAsync();

// Writes text and a line end into directory/name, creating the directory first, in the
// background. Two writes of one file land in the order they were asked.
void WriteFileAsync(const std::string& directory, const std::string& name, const std::string& text);
// The first line of directory/name without its line end; "-" when the file cannot be read.
std::string ReadFirstLine(const std::string& directory, const std::string& name);

// The path exists and is a directory (links followed). Throws std::filesystem::filesystem_error
// when the status cannot be read for another reason than the path's absence.
bool DirExists(const std::string& path);
// False when the path does not exist or its status cannot be read. Both flags: a regular file
// (links followed) or a link itself; regular only: a regular file; symlink only: a link;
// neither: true.
bool FileExists(const std::string& path, bool regular, bool symlink);

// Applies window manager states (such as "add,above") to the window whose title is title, in the
// background, through wmctrl with argument vectors; tail, when not empty, is run through the
// shell afterwards.
void SetWindowState(const std::string& title, const std::vector<std::string>& states, const std::string& tail);
// Waits until every SetWindowState asked before has been carried out.
void FlushWindowState();
// The window id (first field) of the line of a "wmctrl -l" listing that holds host, a blank and
// title ending at a word boundary; empty when no line does.
std::string FindWindowId(const std::string& listing, const std::string& host, const std::string& title);

} // namespace MyUtils
