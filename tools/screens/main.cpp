// station_screens: every player layout and every attendant panel as a PNG picture in one folder,
// for a reviewer to look at them all, with what the fit check found on each.
//
//   station_screens [--out DIR] [--layout KEY]... [--no-panels] [--jobs N] [--widgets]
//
// Each layout's station runs in a process of its own (this program started again with one
// --layout), as the fit test runs it (support/screen/StationScreens.h): on an Xvfb display of the
// layout's size, with the generated demo artwork, a fresh database on the local Firebird server
// (scripts/firebird.sh start) and the master simulator on loopback. The pictures go to
// DIR/<KEY>/<screen>.png ("denomination", "round", "jackpot-idle", "locked", "message", "pin", "menu",
// "menu-payin", ..., "setup-playboard", ...), the findings to DIR/<KEY>/fit.txt. DIR defaults to run/screens of the
// checkout (ignored by git). Without --layout every layout is visited, --jobs at a time (default 2).
// --widgets adds each screen's widgets to fit.txt: name, place and size, the area its container
// shows, whether it is a control, under check, and reached by a touch at its centre, and the
// caption the layout gives it; then every text drawn (its place and size, whose it is) and the
// button faces of the artwork the station writes on.
#include "support/db/TestDatabase.h"
#include "support/screen/ScreenFit.h"
#include "support/screen/StationScreens.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--out DIR] [--layout KEY]... [--no-panels] [--jobs N] [--widgets]\n", program);
    return 2;
}

std::string FileName(const std::string& screen)
{
    std::string name = screen;
    for (char& c : name)
        if (c == '/')
            c = '-';
    return name;
}

std::string BoxText(const screenfit::Box& b)
{
    return std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.w) + "x" + std::to_string(b.h);
}

// One layout in this process.
int OneLayout(const std::string& key, const std::string& out, bool panels, bool widgets)
{
    const fs::path dir = fs::path(out) / key;
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::ofstream report(dir / "fit.txt");
    int pictures = 0, offences = 0;
    const std::string error = screens::VisitScreens({key, panels, ""}, [&](const screens::Shot& shot) {
        const std::string file = (dir / (FileName(shot.name) + ".png")).string();
        if (shot.frame.pixels.empty())
            ;   // the screen did not come up: its finding says why
        else if (const std::string failed = screens::WritePng(shot.frame, file); !failed.empty())
            std::fprintf(stderr, "screens: %s\n", failed.c_str());
        else
            ++pictures;
        std::vector<screenfit::Offence> found = shot.findings;
        if (!shot.frame.pixels.empty()) {
            const std::vector<screenfit::Offence> checked = screenfit::Check(shot.snapshot, shot.frame);
            found.insert(found.end(), checked.begin(), checked.end());
        }
        report << shot.name << ": " << (found.empty() ? "fits" : std::to_string(found.size()) + " offences") << "\n";
        for (const screenfit::Offence& o : found)
            report << "  " << screenfit::Describe(o) << "\n";
        if (widgets) {
            for (const screenfit::Widget& w : shot.snapshot.widgets)
                report << "    widget " << w.name << " at " << BoxText(w.rect) << " in " << BoxText(w.parentArea)
                       << (w.control ? " control" : "") << (w.checked ? "" : " not-checked")
                       << (w.control && !w.reached ? " reaches " + w.receiver : std::string())
                       << (w.captionGiven.empty() ? std::string() : " caption: " + w.captionGiven) << "\n";
            for (const screenfit::Text& t : shot.snapshot.texts)
                report << "    text \"" << t.text << "\" of " << t.owner << " at " << BoxText(t.area)
                       << (t.picture ? " picture" : "") << (t.checked ? "" : " not-checked")
                       << (t.scale < 1.0 ? " shrunk" : "") << "\n";
            for (const screenfit::Box& face : shot.snapshot.faces)
                report << "    face at " << BoxText(face) << "\n";
        }
        offences += static_cast<int>(found.size());
    });
    stationtest::TestDatabase::Get().Drop();
    if (!error.empty()) {
        report << "the visit stopped: " << error << "\n";
        std::fprintf(stderr, "screens: %s: %s\n", key.c_str(), error.c_str());
    }
    std::printf("screens: %s: %d pictures in %s, %d offences found (fit.txt)\n", key.c_str(), pictures,
                dir.c_str(), offences);
    return error.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string out = std::string(STATION_SOURCE_DIR) + "/run/screens";
    std::vector<std::string> keys;
    bool panels = true;
    bool widgets = false;
    int jobs = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--layout" && i + 1 < argc)
            keys.push_back(argv[++i]);
        else if (arg == "--no-panels")
            panels = false;
        else if (arg == "--widgets")
            widgets = true;
        else if (arg == "--jobs" && i + 1 < argc)
            jobs = std::max(1, std::atoi(argv[++i]));
        else
            return Usage(argv[0]);
    }
    out = fs::absolute(out).string();
    if (keys.size() == 1)
        return OneLayout(keys.front(), out, panels, widgets);
    if (keys.empty())
        for (const screens::LayoutScreen& layout : screens::Layouts())
            keys.push_back(layout.key);
    // A process per layout, at most jobs at a time.
    std::map<pid_t, std::string> running;
    int failed = 0;
    size_t next = 0;
    while (next < keys.size() || !running.empty()) {
        while (next < keys.size() && static_cast<int>(running.size()) < jobs) {
            const std::string key = keys[next++];
            const pid_t pid = fork();
            if (pid == 0) {
                std::vector<std::string> args = {argv[0], "--out", out, "--layout", key};
                if (!panels)
                    args.push_back("--no-panels");
                if (widgets)
                    args.push_back("--widgets");
                std::vector<char*> argp;
                for (std::string& a : args)
                    argp.push_back(a.data());
                argp.push_back(nullptr);
                execv("/proc/self/exe", argp.data());
                _exit(127);
            }
            if (pid < 0) {
                std::fprintf(stderr, "screens: cannot start the visit of %s\n", key.c_str());
                ++failed;
                continue;
            }
            running[pid] = key;
        }
        int status = 0;
        const pid_t done = wait(&status);
        if (done < 0)
            break;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failed;
        running.erase(done);
    }
    std::printf("screens: %zu layouts in %s%s\n", keys.size(), out.c_str(),
                failed == 0 ? "" : (", " + std::to_string(failed) + " with a failed visit").c_str());
    return failed == 0 ? 0 : 1;
}
