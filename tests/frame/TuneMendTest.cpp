#include "frame/checked/CheckedModule.h"

#include "support/Fixtures.h"
#include "support/Process.h"
#include "support/TuneBytes.h"

#include <dumb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace tune_bytes;

const int RATE = 48000;
// At speed 6 and 125 BPM a row lasts 6 ticks of 20 ms.
const long ROW_FRAMES = RATE * 6 / 50;

// The next frames of a stereo 16-bit render at 48000 Hz.
std::vector<short> render(DUH_SIGRENDERER* renderer, long frames)
{
    std::vector<short> buffer(static_cast<size_t>(frames) * 2);
    long got = duh_render(renderer, 16, 0, 1.0f, 65536.0f / RATE, frames, buffer.data());
    buffer.resize(static_cast<size_t>(std::max(got, 0L)) * 2);
    return buffer;
}

std::vector<short> renderFromStart(DUH* duh, long frames)
{
    DUH_SIGRENDERER* renderer = duh_start_sigrenderer(duh, 0, 2, 0);
    std::vector<short> rendered = render(renderer, frames);
    duh_end_sigrenderer(renderer);
    return rendered;
}

double level(const std::vector<short>& rendered)
{
    double sum = 0.0;
    for (short v : rendered)
        sum += static_cast<double>(v) * v;
    return rendered.empty() ? 0.0 : std::sqrt(sum / rendered.size());
}

// DUMB's own reader given the bytes as they are, unchecked and unmended.
DUH* readAsItIs(const Bytes& bytes, bool mod)
{
    DUMBFILE* file = dumbfile_open_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    DUH* duh = mod ? dumb_read_mod_quick(file) : dumb_read_xm_quick(file);
    dumbfile_close(file);
    return duh;
}

// A tune written to a file of its own.
class TuneFile {
public:
    explicit TuneFile(const Bytes& bytes) : path_(dir_.file("tune.XM")) { writeFileBytes(path_, bytes); }
    const char* path() const { return path_.c_str(); }

private:
    TempDir dir_;
    std::string path_;
};

struct FullPatternCase {
    const char* name;
    int channels;
    int rows;
    // The one cell with a 0: empty, or a note that keeps its channel's
    // instrument with instrument 0.
    bool emptyCell;
};

// Test listings name a case by its name, not by its bytes.
void PrintTo(const FullPatternCase& c, std::ostream* os) { *os << c.name; }

class FullUnpackedPattern : public ::testing::TestWithParam<FullPatternCase> {};

// Every cell unpacked, five bytes each, and all but one a note of the one
// instrument: at 256 rows the pattern is as large as DUMB takes, and at 64
// channels and 204 rows its size nearly fills its 16-bit field.
TEST_P(FullUnpackedPattern, LoadsAndPlaysItsNotes)
{
    const FullPatternCase& c = GetParam();
    XmTune tune;
    tune.channels = c.channels;
    int pattern = tune.addPattern(c.rows);
    auto& rows = tune.patterns[pattern];
    for (auto& row : rows) {
        for (XmCell& cell : row)
            cell = {C4, 1, -1, 0, true};
    }
    if (c.emptyCell)
        rows[4][0] = {0, 0, -1, 0, true};
    else
        rows[4][0] = {D4, 0, -1, 0, true};
    tune.instruments.resize(1);
    Bytes bytes = xmBytes(tune);
    ASSERT_EQ(getLe16(bytes, XM_FIRST_PATTERN + 7), 5u * c.rows * c.channels);
    DUH* asItIs = readAsItIs(bytes, false);
    ASSERT_NE(asItIs, nullptr) << "DUMB alone takes the tune";
    unload_duh(asItIs);

    TuneFile file(bytes);
    DUH* duh = loadCheckedXm(file.path());
    ASSERT_NE(duh, nullptr);
    DUH_SIGRENDERER* renderer = duh_start_sigrenderer(duh, 0, 2, 0);
    DUMB_IT_CHANNEL_STATE state[2];
    // Mid-way through rows 2 and 4 of the first channel.
    render(renderer, 2 * ROW_FRAMES + ROW_FRAMES / 2);
    dumb_it_sr_get_channel_state(duh_get_it_sigrenderer(renderer), 0, &state[0]);
    render(renderer, 2 * ROW_FRAMES);
    dumb_it_sr_get_channel_state(duh_get_it_sigrenderer(renderer), 0, &state[1]);
    duh_end_sigrenderer(renderer);
    unload_duh(duh);
    EXPECT_EQ(state[0].sample, 1);
    EXPECT_NEAR(state[0].freq, 8363, 2);
    // The empty cell lets C-4 play on; the other plays D-4 on the channel's
    // instrument.
    EXPECT_EQ(state[1].sample, 1);
    EXPECT_NEAR(state[1].freq, c.emptyCell ? 8363 : 8363 * std::pow(2.0, 2.0 / 12), 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FullUnpackedPattern,
                         ::testing::Values(FullPatternCase{"FourChannels256RowsOneEmptyCell", 4, 256, true},
                                           FullPatternCase{"FourChannels256RowsOneKeptInstrument", 4, 256, false},
                                           FullPatternCase{"SixtyFourChannels204RowsOneEmptyCell", 64, 204, true},
                                           FullPatternCase{"SixtyFourChannels204RowsOneKeptInstrument", 64, 204,
                                                           false}),
                         [](const ::testing::TestParamInfo<FullPatternCase>& info) { return info.param.name; });

TEST(TuneMendTest, AKeyOffOnAnInstrumentPastTheLastEndsTheNoteWhateverTheHeapHeld)
{
    // A note, then instrument 2, past the tune's one, named alone while it
    // plays, then a key off, which DUMB plays by that instrument's envelope.
    XmTune tune;
    tune.channels = 1;
    int pattern = tune.addPattern(16);
    auto& rows = tune.patterns[pattern];
    rows[0][0] = {C4, 1};
    rows[2][0] = {-1, 2};
    rows[4][0] = {KEY_OFF};
    tune.instruments.resize(1);
    TuneFile file(xmBytes(tune));

    // Fresh heap blocks filled with 1s while the tune loads: a flag that DUMB
    // leaves unset reads as an envelope that is on, which holds the note on.
    mallopt(M_PERTURB, 0xfe);
    DUH* duh = loadCheckedXm(file.path());
    mallopt(M_PERTURB, 0);
    ASSERT_NE(duh, nullptr);
    DUH_SIGRENDERER* renderer = duh_start_sigrenderer(duh, 0, 2, 0);
    EXPECT_GT(level(render(renderer, 4 * ROW_FRAMES)), 1000.0) << "the note plays";
    render(renderer, 2 * ROW_FRAMES);
    EXPECT_LT(level(render(renderer, 2 * ROW_FRAMES)), 1.0) << "the key off ended the note";
    duh_end_sigrenderer(renderer);
    unload_duh(duh);
}

// Seconds of CPU the calling thread has used.
double threadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

struct CostCase {
    const char* name;
    int channels;
    int note;
    int relativeNote;
    int finetune;
    int effect;
    int param;
    bool noteOnEveryRow;
};

// Test listings name a case by its name, not by its bytes.
void PrintTo(const CostCase& c, std::ostream* os) { *os << c.name; }

class ShortLoopCost : public ::testing::TestWithParam<CostCase> {};

// An 8-frame sample with a one-frame loop, played on every channel at the
// highest or lowest pitch its tune can ask for.
TEST_P(ShortLoopCost, RendersInAFractionOfRealTime)
{
    const CostCase& c = GetParam();
    XmTune tune;
    tune.channels = c.channels;
    int pattern = tune.addPattern(64);
    for (int row = 0; row < 64; ++row) {
        for (XmCell& cell : tune.patterns[pattern][row]) {
            cell.effect = c.effect;
            cell.param = c.param;
            if (row == 0 || c.noteOnEveryRow) {
                cell.note = c.note;
                cell.instrument = 1;
            }
        }
    }
    XmInstrument instrument;
    instrument.frames = 8;
    instrument.loopStart = 7;
    instrument.loopFrames = 1;
    instrument.relativeNote = c.relativeNote;
    instrument.finetune = c.finetune;
    tune.instruments = {instrument};
    TuneFile file(xmBytes(tune));

    // Two seconds rendered in tenths, as the game's player renders them, in
    // a child that is killed if it takes a minute.
    const double seconds = 2.0;
    int code = exitCodeWithin(60.0, [&] {
        DUH* duh = loadCheckedXm(file.path());
        if (!duh)
            return 2;
        DUH_SIGRENDERER* renderer = duh_start_sigrenderer(duh, 0, 2, 0);
        double start = threadSeconds();
        for (int tenth = 0; tenth < seconds * 10; ++tenth)
            render(renderer, RATE / 10);
        double cost = (threadSeconds() - start) / seconds;
        std::printf("%.3f s of CPU for each second of music\n", cost);
        std::fflush(stdout);
        return cost < 0.5 ? 0 : 3;
    });
    EXPECT_NE(code, -1) << "still rendering after a minute";
    EXPECT_NE(code, 2) << "refused";
    EXPECT_NE(code, 3) << "took more than half a second of CPU for each second of music";
    EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pitches, ShortLoopCost,
    ::testing::Values(CostCase{"HighestNoteAndRelativeNoteSlidingUp", 64, 96, 127, 127, 0x1, 0xff, false},
                      CostCase{"HighestNoteAndRelativeNoteInArpeggio", 64, 96, 127, 127, 0x0, 0xff, true},
                      CostCase{"MiddleCSlidingUpFromEveryRow", 64, C4, 0, 0, 0x1, 0xff, true},
                      CostCase{"LowestNoteAndRelativeNoteSlidingDown", 64, 1, -128, -128, 0x2, 0xff, false}),
    [](const ::testing::TestParamInfo<CostCase>& info) { return info.param.name; });

struct LoopCase {
    const char* name;
    int frames;
    int loopStart;
    int loopFrames;
    bool pingPong;
    bool sixteenBit;
    int note;
    int effect;
    int param;
    // The most a rendered frame may differ from DUMB's render of the file as
    // it is, in 16-bit units.
    int tolerance;
};

// Test listings name a case by its name, not by its bytes.
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class ShortLoopSound : public ::testing::TestWithParam<LoopCase> {};

// A sample of uneven frames whose loop is shorter than the loader lets DUMB
// play, struck every eighth row on a changing note, under an effect.
TEST_P(ShortLoopSound, SoundsAsTheFileHoldsIt)
{
    const LoopCase& c = GetParam();
    XmTune tune;
    tune.channels = 2;
    int pattern = tune.addPattern(64);
    for (int row = 0; row < 64; ++row) {
        XmCell& cell = tune.patterns[pattern][row][row % 2];
        cell.effect = c.effect;
        cell.param = c.param;
        if (row % 8 == 0) {
            cell.note = c.note + (row / 8) % 5;
            cell.instrument = 1;
        }
    }
    XmInstrument instrument;
    instrument.frames = c.frames;
    instrument.loopStart = c.loopStart;
    instrument.loopFrames = c.loopFrames;
    instrument.pingPong = c.pingPong;
    instrument.sixteenBit = c.sixteenBit;
    for (int i = 0; i < c.frames; ++i)
        instrument.wave.push_back((i * 73) % 201 - 100);
    tune.instruments = {instrument};
    Bytes bytes = xmBytes(tune);
    TuneFile file(bytes);

    DUH* asItIs = readAsItIs(bytes, false);
    DUH* mended = loadCheckedXm(file.path());
    ASSERT_NE(asItIs, nullptr);
    ASSERT_NE(mended, nullptr);
    std::vector<short> expected = renderFromStart(asItIs, 4 * RATE);
    std::vector<short> rendered = renderFromStart(mended, 4 * RATE);
    unload_duh(asItIs);
    unload_duh(mended);
    ASSERT_EQ(rendered.size(), expected.size());
    EXPECT_GT(level(expected), 100.0);
    int most = 0;
    for (size_t i = 0; i < rendered.size(); ++i)
        most = std::max(most, std::abs(rendered[i] - expected[i]));
    EXPECT_LE(most, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, ShortLoopSound,
    ::testing::Values(LoopCase{"OneFrameLoopUnderVibrato", 8, 7, 1, false, false, C4, 0x4, 0x8f, 0},
                      LoopCase{"ThreeFrameLoopSlidingUp", 64, 10, 3, false, false, 37, 0x1, 0x02, 0},
                      LoopCase{"SixteenBitLoopUnderVibrato", 64, 6, 10, false, true, C4, 0x4, 0x8f, 0},
                      LoopCase{"LoopEndingPastTheSample", 8, 4, 100, false, false, C4, 0x4, 0x8f, 0},
                      LoopCase{"PingPongLoopUnderVibrato", 8, 2, 5, true, false, C4, 0x4, 0x8f, 48},
                      LoopCase{"SixteenBitPingPongLoop", 64, 6, 10, true, true, C4, 0x0, 0x37, 48}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return info.param.name; });

TEST(TuneMendTest, TheGamesTunesSoundAsTheirFilesHoldThem)
{
    for (const char* name : {"shopping.XM", "memories.XM", "lounge.XM", "vivamine.mod", "exp4a.XM"}) {
        SCOPED_TRACE(name);
        std::string path = std::string(DRAXELON_RUN_DIR) + "/Music/" + name;
        bool mod = std::string(name).find(".mod") != std::string::npos;
        Bytes bytes = readFileBytes(path);
        DUH* asItIs = readAsItIs(bytes, mod);
        DUH* loaded = mod ? loadCheckedMod(path.c_str()) : loadCheckedXm(path.c_str());
        ASSERT_NE(asItIs, nullptr);
        ASSERT_NE(loaded, nullptr);
        std::vector<short> expected = renderFromStart(asItIs, 20 * RATE);
        EXPECT_GT(level(expected), 100.0);
        EXPECT_TRUE(renderFromStart(loaded, 20 * RATE) == expected) << "the first 20 seconds differ";
        unload_duh(asItIs);
        unload_duh(loaded);
    }
}

} // namespace
