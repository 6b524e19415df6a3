// Window capture on a virtual X server: a 1280 × 800 client that redraws all the time,
// captured for 10 s at 30 frames a second by 1, 2 and 4 streams at once, against ffmpeg's
// x11grab reading the same region at the same rate. Counters: frames delivered, CPU time
// per frame in the capturing process, and the X server's CPU use (which does the copies),
// beside what it uses with nobody capturing.
#include "support/Desktop.hpp"

#include "kit/x11/CaptureWorker.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr double kSeconds = 10;
constexpr int kRate = 30;

// The virtual desktop and the terminal captured on it, shared by the benchmarks below. After
// bench() has run, either ready is true or failure says why the setup stopped, and server is a
// real process id just in the first case.
struct Bench {
    e2e::Desktop desktop;
    e2e::Client client;
    // The terminal sizes itself in whole character cells: the size it really has.
    int width = kWidth;
    int height = kHeight;
    pid_t server = -1;
    bool ready = false;
    std::string failure;
};

// Sets the desktop up on the first call and hands the same one to later calls. A failed setup is
// remembered through its message, so later benchmarks skip with that text instead of trying to
// start a server again.
Bench& bench() {
    static Bench b;
    if (b.ready || !b.failure.empty()) return b;
    if (auto failure = b.desktop.start({.windowManager = true, .compositor = false, .width = 1600, .height = 1000})) {
        b.failure = *failure;
        return b;
    }
    // A terminal that prints a line every 10 ms keeps every frame new without keeping the
    // X server busy drawing.
    auto client = b.desktop.launch({"xterm", "-geometry", "200x60+0+0", "-e", "sh", "-c",
                                    "i=0; while :; do i=$((i+1)); echo kestrow capture benchmark $i; sleep 0.01; done"});
    if (!client) {
        b.failure = "xterm did not start";
        return b;
    }
    b.client = *client;
    // The window goes to the top left corner because the ffmpeg benchmark grabs a region of the
    // screen at +0,0, not a window. With --sync, xdotool waits for the move and the resize to take
    // effect, so the size read below is the new one.
    b.desktop.command({"xdotool", "windowmove", "--sync", std::to_string(client->window), "0", "0"});
    b.desktop.command({"xdotool", "windowsize", "--sync", std::to_string(client->window), std::to_string(kWidth),
                       std::to_string(kHeight)});
    // If the window can't be queried, width and height keep the nominal 1280 × 800.
    if (auto info = b.desktop.window(client->window)) {
        b.width = info->pixels.width;
        b.height = info->pixels.height;
    }
    b.server = b.desktop.serverPid();
    b.ready = true;
    return b;
}

// User plus system time of this whole process, all its threads included, in seconds. The capture
// benchmark takes the difference of two readings, so work done before the first one drops out.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// User plus system time of another process, read from its stat file in /proc. It returns 0 when
// the file can't be read. The file counts in clock ticks: at 100 ticks a second, 250 user and 50
// system ticks give 3 seconds.
double serverCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The second field is the program's name in parentheses and may itself hold spaces or
    // parentheses, so counting starts after the last one. The + 2 skips the parenthesis and the
    // space behind it.
    auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    // The first field left is number 3 of the line, the process state. Fields 14 and 15 are the
    // user and the system time.
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) {
            stime = std::stod(field);
            break;
        }
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// What the X server spends with nobody capturing (the terminal's drawing), to set the
// server's figures below against.
void BM_NoCapture(benchmark::State& state) {
    auto& b = bench();
    if (!b.ready) {
        state.SkipWithError(b.failure.c_str());
        return;
    }
    for (auto _ : state) {
        double server = serverCpuSeconds(b.server);
        std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
        // 1.5 s of CPU time over the 10 s wait gives 15 percent, where 100 is one core kept fully
        // busy.
        state.counters["server_cpu_percent"] = (serverCpuSeconds(b.server) - server) / kSeconds * 100;
    }
}
BENCHMARK(BM_NoCapture)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_KitCapture(benchmark::State& state) {
    auto& b = bench();
    if (!b.ready) {
        state.SkipWithError(b.failure.c_str());
        return;
    }
    const int streams = static_cast<int>(state.range(0));
    // Same size as the window (a copy), or scaled down to a pin-sized output.
    const bool scaled = state.range(1) != 0;
    const int width = scaled ? 640 : b.width, height = scaled ? 400 : b.height;
    state.SetLabel(std::to_string(b.width) + "x" + std::to_string(b.height) + " -> " + std::to_string(width) + "x" +
                   std::to_string(height));
    for (auto _ : state) {
        // Atomic because several workers add to the one counter. It is declared before the
        // workers, so it is destroyed after them and their callbacks can't outlive what they refer
        // to.
        std::atomic<long> frames{0};
        std::vector<std::unique_ptr<kit::x11::CaptureWorker>> workers;
        kit::x11::CaptureWorker::Callbacks callbacks;
        callbacks.onFrame = [&frames](kit::x11::CapturedFrame frame) {
            // Frames with another status are left out, so the count stands for delivered pictures.
            if (frame.status == kit::FrameStatus::complete) frames++;
        };
        // Both readings come before the first worker exists, so starting and stopping the streams
        // is part of the measured cost.
        double cpu = processCpuSeconds(), server = serverCpuSeconds(b.server);
        for (int i = 0; i < streams; ++i) {
            workers.push_back(std::make_unique<kit::x11::CaptureWorker>(b.desktop.displayName(), b.client.window, b.desktop.space(),
                                                                        kit::x11::CaptureConfiguration{width, height, 1.0 / kRate, 3},
                                                                        callbacks));
            workers.back()->start();
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
        // The workers stop before the readings below, so the frame count and the CPU times cover
        // the same span.
        for (auto& w : workers) w->stop();
        double usedCpu = processCpuSeconds() - cpu, usedServer = serverCpuSeconds(b.server) - server;
        long delivered = frames.load();
        state.counters["frames"] = static_cast<double>(delivered);
        // The count covers all streams together: 1200 frames in 10 s from 4 streams are 30 a
        // second for each.
        state.counters["fps_per_stream"] = delivered / kSeconds / streams;
        state.counters["cpu_ms_per_frame"] = delivered ? usedCpu * 1000 / delivered : 0;
        state.counters["server_cpu_percent"] = usedServer / kSeconds * 100;
    }
}
// Six runs: 1, 2 and 4 streams, each at window size and scaled. One iteration is enough, as a
// single pass already lasts 10 s.
BENCHMARK(BM_KitCapture)->ArgsProduct({{1, 2, 4}, {0, 1}})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Runs one ffmpeg process per stream and takes the frame counts from what each prints on standard
// error, which a pipe brings back here. The CPU time is that of the child processes, so it is
// gathered as each one is reaped and not from this process's own usage.
void BM_FfmpegX11Grab(benchmark::State& state) {
    auto& b = bench();
    if (!b.ready) {
        state.SkipWithError(b.failure.c_str());
        return;
    }
    const int streams = static_cast<int>(state.range(0));
    const bool scaled = state.range(1) != 0;
    state.SetLabel(std::to_string(b.width) + "x" + std::to_string(b.height) + (scaled ? " -> 640x400" : ""));
    for (auto _ : state) {
        double server = serverCpuSeconds(b.server);
        std::vector<pid_t> children;
        std::vector<int> outputs;
        for (int i = 0; i < streams; ++i) {
            int fds[2];
            if (pipe(fds) != 0) break;
            pid_t pid = fork();
            if (pid == 0) {
                // ffmpeg logs to standard error, so that is what goes into the pipe.
                dup2(fds[1], 2);
                close(fds[0]);
                std::string size = std::to_string(b.width) + "x" + std::to_string(b.height);
                std::string input = b.desktop.displayName() + "+0,0";
                std::string seconds = std::to_string(static_cast<int>(kSeconds));
                std::string rate = std::to_string(kRate);
                std::vector<const char*> args = {"ffmpeg", "-hide_banner", "-nostats", "-loglevel", "info", "-f", "x11grab",
                                                 "-draw_mouse", "0", "-framerate", rate.c_str(), "-video_size", size.c_str(),
                                                 "-i", input.c_str(), "-t", seconds.c_str()};
                if (scaled) {
                    args.push_back("-vf");
                    args.push_back("scale=640:400");
                }
                for (const char* tail : {"-f", "null", "-"}) args.push_back(tail);
                // execvp() needs a null pointer at the end of the list. The list holds bare
                // pointers into the strings above, which live until the call replaces the process.
                args.push_back(nullptr);
                execvp("ffmpeg", const_cast<char* const*>(args.data()));
                // Reached just when ffmpeg could not be started. _exit() leaves the child without
                // running the exit handlers it inherited from the benchmark process.
                _exit(127);
            }
            // With the parent's copy of the write end closed, the read loop below meets the end of
            // the data once the child exits. Children forked later don't inherit it either.
            close(fds[1]);
            children.push_back(pid);
            outputs.push_back(fds[0]);
        }
        long delivered = 0;
        double usedCpu = 0;
        // Each pipe is read to its end before its child is waited for. The other way round, a
        // child blocked on a full pipe would never exit.
        for (std::size_t i = 0; i < children.size(); ++i) {
            std::string log;
            char chunk[4096];
            ssize_t got;
            while ((got = read(outputs[i], chunk, sizeof chunk)) > 0) log.append(chunk, static_cast<std::size_t>(got));
            close(outputs[i]);
            int status = 0;
            rusage usage{};
            // Reaps the child and returns the resources that this one process used.
            wait4(children[i], &status, 0, &usage);
            usedCpu += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
            std::smatch m;
            std::regex frame("frame=\\s*(\\d+)");
            long last = 0;
            // The last match wins, so the final count replaces any earlier one: "frame=  300 fps=
            // 30" yields 300. A log without a match, as when ffmpeg did not start, adds 0.
            for (auto it = std::sregex_iterator(log.begin(), log.end(), frame); it != std::sregex_iterator(); ++it)
                last = std::stol((*it)[1]);
            delivered += last;
        }
        double usedServer = serverCpuSeconds(b.server) - server;
        state.counters["frames"] = static_cast<double>(delivered);
        state.counters["fps_per_stream"] = delivered / kSeconds / streams;
        state.counters["cpu_ms_per_frame"] = delivered ? usedCpu * 1000 / delivered : 0;
        state.counters["server_cpu_percent"] = usedServer / kSeconds * 100;
    }
}
BENCHMARK(BM_FfmpegX11Grab)->ArgsProduct({{1, 2, 4}, {0, 1}})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
