// Measures what the game's frames cost on this machine. The real game code
// runs scripted scenes on fixed seeds in a 1024x768 window, paced at 60
// frames per second as in play, beside a reference that draws only the arena
// floor the way the game does. Every scene runs once per round; the rounds
// alternate the scenes so that a noisy machine spreads its noise over all of
// them, and the table gives min/median/max over the rounds.
#include "arena/PlayerShip.h"
#include "frame/GlTransform.h"
#include "frame/Text.h"
#include "frame/platform/Platform.h"
#include "game/Scene.h"
#include "game/Startup.h"
#include "tools/bench/Scenes.h"

#include <allegro.h>
#include <alleggl.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

long long nowNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// CPU time of the whole process, every thread (the renderer's included).
long long processCpuNanos()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// The moment the last buffer flip returned, and a hook run after each flip.
long long s_flipEnd = 0;
std::function<void()> s_afterFlip;

} // namespace

// Stands in front of AllegroGL's flip to see when each frame is shown.
extern "C" void allegro_gl_flip(void)
{
    using Flip = void (*)(void);
    static Flip real = reinterpret_cast<Flip>(dlsym(RTLD_NEXT, "allegro_gl_flip"));
    real();
    s_flipEnd = nowNanos();
    if (s_afterFlip)
        s_afterFlip();
}

namespace {

double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[i];
}

// One scene measured once.
struct Measure {
    double fps = 0.0;
    double cpuMsPerFrame = 0.0;
    double drawFlipMs = 0.0;    // median per frame
    double logicUsMedian = 0.0; // per simulation step
    double logicUsP95 = 0.0;
    bool hasFps = true; // not for the rows drawn in turns, which share their frames
    bool hasLogic = false;
};

// Collects the figures of the measured frames of one scene run.
class Recorder {
public:
    explicit Recorder(int frames)
        : frames_(frames)
    {
    }

    void startWindow()
    {
        wall0_ = nowNanos();
        cpu0_ = processCpuNanos();
    }
    void frame(double drawFlipNanos, double logicNanos)
    {
        drawFlip_.push_back(drawFlipNanos);
        if (logicNanos >= 0.0)
            logic_.push_back(logicNanos);
    }
    bool full() const { return static_cast<int>(drawFlip_.size()) >= frames_; }
    Measure finish()
    {
        long long wall = nowNanos() - wall0_;
        long long cpu = processCpuNanos() - cpu0_;
        Measure m;
        double n = static_cast<double>(drawFlip_.size());
        m.fps = n * 1e9 / static_cast<double>(wall);
        m.cpuMsPerFrame = static_cast<double>(cpu) / 1e6 / n;
        m.drawFlipMs = quantile(drawFlip_, 0.5) / 1e6;
        m.hasLogic = !logic_.empty();
        m.logicUsMedian = quantile(logic_, 0.5) / 1e3;
        m.logicUsP95 = quantile(logic_, 0.95) / 1e3;
        return m;
    }

private:
    int frames_;
    long long wall0_ = 0;
    long long cpu0_ = 0;
    std::vector<double> drawFlip_;
    std::vector<double> logic_;
};

const int WARM_UP_FRAMES = 60;

// The old way of drawing: every cell blended, as every cell was drawn
// before opaque ones skipped blending, and every glyph of a text and every
// floor tile drawn on its own, as before they were batched. The rows marked "old way" show that cost in
// the same run.
void setOldWay(GameObjects& g, bool old)
{
    GlTransform::setBatching(!old);
    // Every call learns the opaque cells it sees first, so that cells loaded
    // opaque stay opaque whichever way the first call goes.
    static std::map<unsigned int, bool> s_opaque; // texture -> opaque as loaded
    for (SpriteSheet* sheet : g.sheets()) {
        for (TextureSlot& slot : sheet->slots) {
            if (slot.opaque)
                s_opaque[slot.texture] = true;
            slot.opaque = !old && s_opaque.count(slot.texture) != 0;
        }
    }
}

// The outlined texts the text row draws over the floor in every frame.
const int TEXTS_PER_FRAME = 20;
const size_t TEXT_ROW = 5;
const size_t OLD_TEXT_ROW = 6;

// The floor alone, or the floor with TEXTS_PER_FRAME outlined HUD texts.
Measure runFloor(GameObjects& g, int frames, bool withTexts, bool oldWay)
{
    setOldWay(g, oldWay);
    const int white = makecol(255, 255, 255);
    Recorder rec(frames);
    for (int i = 0; !rec.full(); ++i) {
        if (i == WARM_UP_FRAMES)
            rec.startWindow();
        long long t0 = nowNanos();
        drawFloor(&g.background);
        for (int t = 0; withTexts && t < TEXTS_PER_FRAME; ++t)
            printOutlined(g_hudFont, -1.2f + 0.5f * static_cast<float>(t % 5), 0.9f - 0.4f * static_cast<float>(t / 5),
                          white, "Score : %i", 1000 * i + t);
        flipFrame();
        if (i >= WARM_UP_FRAMES)
            rec.frame(static_cast<double>(s_flipEnd - t0), -1.0);
    }
    setOldWay(g, false);
    return rec.finish();
}

// The floor drawn the game's way and the old way, frame by frame
// in turn, so that both see the same load; CPU per frame is the median of
// each frame's own CPU time here.
void runFloorInTurns(GameObjects& g, int frames, Measure* cheap, Measure* old)
{
    std::vector<double> cpu[2], draw[2];
    long long lastCpu = processCpuNanos();
    for (int i = 0; i < 2 * (frames + WARM_UP_FRAMES); ++i) {
        int b = i % 2;
        setOldWay(g, b == 1);
        long long t0 = nowNanos();
        drawFloor(&g.background);
        flipFrame();
        long long c = processCpuNanos();
        if (i >= 2 * WARM_UP_FRAMES) {
            draw[b].push_back(static_cast<double>(s_flipEnd - t0));
            cpu[b].push_back(static_cast<double>(c - lastCpu));
        }
        lastCpu = c;
    }
    setOldWay(g, false);
    Measure* out[2] = {cheap, old};
    for (int b = 0; b < 2; ++b) {
        out[b]->hasFps = false;
        out[b]->cpuMsPerFrame = quantile(cpu[b], 0.5) / 1e6;
        out[b]->drawFlipMs = quantile(draw[b], 0.5) / 1e6;
    }
}

// A game scene in play; a cleared level starts again.
Measure runPlay(GameObjects& g, int frames, const PlayScene& scene, bool oldWay)
{
    startScene(g, scene);
    Recorder rec(frames);
    for (int i = 0; !rec.full(); ++i) {
        if (i == WARM_UP_FRAMES)
            rec.startWindow();
        keepSceneGoing(g, scene);
        if (oldWay)
            setOldWay(g, true);
        long long t0 = nowNanos();
        g.game.stepFrame();
        long long t1 = nowNanos();
        g.game.drawFrame();
        if (i >= WARM_UP_FRAMES)
            rec.frame(static_cast<double>(s_flipEnd - t1), static_cast<double>(t1 - t0));
        if (g.world.countLiveEnemies() == 0)
            g.spawner.spawnCurrentLevel();
    }
    mouse_b = 0;
    setOldWay(g, false);
    return rec.finish();
}

// The main menu, left through "start game", the start level and the
// difficulty once the frames are measured. A key the script presses is let go
// a moment later by a helper thread, as a player would.
Measure runMenu(GameObjects& g, int frames)
{
    Recorder rec(frames);
    int flips = 0;
    bool measured = false;
    Measure result;
    s_afterFlip = [&] {
        ++flips;
        if (flips == WARM_UP_FRAMES)
            rec.startWindow();
        else if (flips > WARM_UP_FRAMES && !rec.full())
            rec.frame(static_cast<double>(s_flipEnd - lastFrameResumedAt()), -1.0);
        if (rec.full() && !measured) {
            measured = true;
            result = rec.finish();
        }
        if (measured && !key[KEY_ENTER]) {
            key[KEY_ENTER] = 1;
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                key[KEY_ENTER] = 0;
            }).detach();
        }
    };
    g.frontEnd.mainMenu();
    s_afterFlip = nullptr;
    while (key[KEY_ENTER])
        pauseWhileWaiting();
    return result;
}

// Starts the windowed game and waits for its title's first frame; seconds,
// or a negative value when the game never showed one.
double timeToTitle()
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1.0;
    long long t0 = nowNanos();
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        setenv("DRAXELON_BENCH_FRAME_FD", fd.c_str(), 1);
        setenv("LD_PRELOAD", DRAXELON_BENCH_FIRST_FRAME, 1);
        execl("./" DRAXELON_BENCH_GAME, DRAXELON_BENCH_GAME, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char byte = 0;
    ssize_t got = read(fds[0], &byte, 1);
    long long t1 = nowNanos();
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got == 1 ? static_cast<double>(t1 - t0) / 1e9 : -1.0;
}

struct Row {
    const char* name;
    std::vector<Measure> runs;
};

std::string spread(const std::vector<double>& v, const char* format)
{
    char a[32], b[32], c[32];
    std::snprintf(a, sizeof a, format, *std::min_element(v.begin(), v.end()));
    std::snprintf(b, sizeof b, format, quantile(v, 0.5));
    std::snprintf(c, sizeof c, format, *std::max_element(v.begin(), v.end()));
    return std::string(a) + "/" + b + "/" + c;
}

// Prints rows of cells, the first row the header, each column as wide as its
// widest cell and two spaces apart, so that the table stays as narrow as its
// figures allow.
void printColumns(const std::vector<std::vector<std::string>>& lines)
{
    std::vector<size_t> width;
    for (const std::vector<std::string>& line : lines) {
        width.resize(std::max(width.size(), line.size()), 0);
        for (size_t c = 0; c < line.size(); ++c)
            width[c] = std::max(width[c], line[c].size());
    }
    for (const std::vector<std::string>& line : lines) {
        std::string text;
        for (size_t c = 0; c < line.size(); ++c) {
            text += line[c];
            if (c + 1 < line.size())
                text += std::string(width[c] - line[c].size() + 2, ' ');
        }
        std::printf("%s\n", text.c_str());
    }
}

// The word for n of a thing: "1 round", "3 rounds".
const char* plural(long long n, const char* one, const char* many)
{
    return n == 1 ? one : many;
}

// Where a figure does not apply to a row.
const char* const NOT_APPLICABLE = "-";

void printTable(const std::vector<Row>& rows, const std::vector<double>& toTitle)
{
    const std::vector<Measure>& floor = rows[0].runs;
    std::printf("\nEach cell: min/median/max over %zu %s. Ratios are to the floor-only\n"
                "reference of the same round; draw+flip is the median per frame.\n"
                "The two rows in turns alternate frame by frame, so they have no frame rate\n"
                "of their own; their CPU is a per-frame median.\n\n",
                floor.size(), plural(static_cast<long long>(floor.size()), "round", "rounds"));
    // Two tables, so that each fits in a terminal: what a frame costs, then
    // how that compares to the floor and what the game's logic takes.
    std::vector<std::vector<std::string>> frames = {{"scene", "fps", "CPU ms/frame", "draw+flip ms"}};
    std::vector<std::vector<std::string>> costs = {
        {"scene", "CPU / floor", "draw / floor", "logic us/step", "logic p95"}};
    for (const Row& row : rows) {
        std::vector<double> fps, cpu, draw, lm, lp, cpuRatio, drawRatio;
        bool hasFps = false;
        bool hasLogic = false;
        for (size_t i = 0; i < row.runs.size(); ++i) {
            const Measure& m = row.runs[i];
            fps.push_back(m.fps);
            cpu.push_back(m.cpuMsPerFrame);
            draw.push_back(m.drawFlipMs);
            lm.push_back(m.logicUsMedian);
            lp.push_back(m.logicUsP95);
            hasFps = hasFps || m.hasFps;
            hasLogic = hasLogic || m.hasLogic;
            cpuRatio.push_back(m.cpuMsPerFrame / floor[i].cpuMsPerFrame);
            drawRatio.push_back(m.drawFlipMs / floor[i].drawFlipMs);
        }
        frames.push_back({row.name, hasFps ? spread(fps, "%.1f") : NOT_APPLICABLE, spread(cpu, "%.2f"),
                          spread(draw, "%.2f")});
        costs.push_back({row.name, spread(cpuRatio, "%.2f"), spread(drawRatio, "%.2f"),
                         hasLogic ? spread(lm, "%.0f") : NOT_APPLICABLE,
                         hasLogic ? spread(lp, "%.0f") : NOT_APPLICABLE});
    }
    printColumns(frames);
    std::printf("\nlogic us/step: the median time of one simulation step; logic p95: its 95th\n"
                "percentile. \"-\": the row runs no game logic.\n\n");
    printColumns(costs);

    // What one outlined text adds to a frame, from the text rows.
    std::printf("\nOne outlined text (floor + %d texts, less the floor), in us:\n", TEXTS_PER_FRAME);
    for (size_t row : {TEXT_ROW, OLD_TEXT_ROW}) {
        const std::vector<Measure>& texts = rows[row].runs;
        std::vector<double> textCpu, textDraw;
        for (size_t i = 0; i < texts.size(); ++i) {
            textCpu.push_back((texts[i].cpuMsPerFrame - floor[i].cpuMsPerFrame) * 1000.0 / TEXTS_PER_FRAME);
            textDraw.push_back((texts[i].drawFlipMs - floor[i].drawFlipMs) * 1000.0 / TEXTS_PER_FRAME);
        }
        std::printf("  %-9s CPU %s, draw+flip %s\n", row == TEXT_ROW ? "now:" : "old way:",
                    spread(textCpu, "%.0f").c_str(), spread(textDraw, "%.0f").c_str());
    }
    std::vector<double> ok;
    for (double t : toTitle)
        if (t >= 0.0)
            ok.push_back(t);
    if (ok.empty())
        std::printf("\nLaunch to the title's first frame: the game showed no title\n");
    else
        std::printf("\nLaunch to the title's first frame, s: %s (%zu of %zu %s)\n", spread(ok, "%.3f").c_str(),
                    ok.size(), toTitle.size(), plural(static_cast<long long>(toTitle.size()), "launch", "launches"));
    std::fflush(stdout);
}

// Says on stderr what the benchmark measures now: a run takes minutes, and
// the table comes only at the end.
void progress(int round, int rounds, const char* what)
{
    std::fprintf(stderr, "round %d of %d: %s\n", round + 1, rounds, what);
}

const int MIN_FRAMES = 10;

void printUsage()
{
    std::fprintf(stderr,
                 "Usage: draxelon-bench [--rounds N] [--frames N]\n"
                 "  --rounds N  rounds of every scene, 1 or more (default 3)\n"
                 "  --frames N  measured frames per scene and round, %d or more (default 300)\n"
                 "Either may also be given as --rounds=N, --frames=N.\n",
                 MIN_FRAMES);
}

// A whole number of at least min, and nothing else.
bool parseCount(const char* text, int min, int* value)
{
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < min || v > 1000000)
        return false;
    *value = static_cast<int>(v);
    return true;
}

// Reads --rounds and --frames, each as "--name N" or "--name=N". Anything
// else is refused with the usage, before anything is measured: a misspelt
// option would otherwise run the full default for minutes.
bool parseArgs(int argc, char** argv, int* rounds, int* frames)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        size_t eq = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.erase(eq);
            hasValue = true;
        }
        int* target = arg == "--rounds" ? rounds : arg == "--frames" ? frames : nullptr;
        if (!target) {
            std::fprintf(stderr, "draxelon-bench: unknown argument \"%s\"\n", argv[i]);
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "draxelon-bench: %s needs a number\n", arg.c_str());
                return false;
            }
            value = argv[++i];
        }
        int min = target == rounds ? 1 : MIN_FRAMES;
        if (!parseCount(value.c_str(), min, target)) {
            std::fprintf(stderr, "draxelon-bench: %s takes a whole number of %d or more, not \"%s\"\n", arg.c_str(),
                         min, value.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int runBench(int argc, char** argv)
{
    int rounds = 3;
    int frames = 300;
    if (!parseArgs(argc, argv, &rounds, &frames)) {
        printUsage();
        return 2;
    }

    // Start-up is timed first, while nothing else of the benchmark runs.
    std::fprintf(stderr, "launching the game %d %s to time its start-up\n", rounds, plural(rounds, "time", "times"));
    std::vector<double> toTitle;
    for (int r = 0; r < rounds; ++r)
        toTitle.push_back(timeToTitle());

    initGame();
    GameObjects g;
    std::vector<Row> rows = {{"floor only", {}}};
    for (const PlayScene& scene : PLAY_SCENES)
        rows.push_back({scene.name, {}});
    rows.push_back({"main menu", {}});
    rows.push_back({"floor + texts", {}});
    rows.push_back({"  ...old way", {}});
    rows.push_back({"floor, old way", {}});
    rows.push_back({"level 1, old", {}});
    rows.push_back({"floor in turns", {}});
    rows.push_back({"  ...old way", {}});
    for (int r = 0; r < rounds; ++r) {
        progress(r, rounds, "floor only");
        rows[0].runs.push_back(runFloor(g, frames, false, false));
        for (int s = 0; s < 3; ++s) {
            progress(r, rounds, PLAY_SCENES[s].name);
            rows[1 + s].runs.push_back(runPlay(g, frames, PLAY_SCENES[s], false));
        }
        progress(r, rounds, "main menu");
        rows[4].runs.push_back(runMenu(g, frames));
        progress(r, rounds, "floor + texts");
        rows[TEXT_ROW].runs.push_back(runFloor(g, frames, true, false));
        progress(r, rounds, "floor + texts, old way");
        rows[OLD_TEXT_ROW].runs.push_back(runFloor(g, frames, true, true));
        progress(r, rounds, "floor, old way");
        rows[7].runs.push_back(runFloor(g, frames, false, true));
        progress(r, rounds, "level 1, old way");
        rows[8].runs.push_back(runPlay(g, frames, PLAY_SCENES[0], true));
        progress(r, rounds, "floor in turns, both ways");
        Measure cheap, old;
        runFloorInTurns(g, frames, &cheap, &old);
        rows[9].runs.push_back(cheap);
        rows[10].runs.push_back(old);
    }
    printTable(rows, toTitle);
    std::_Exit(0);
}

int main(int argc, char** argv) { return runBench(argc, argv); }
