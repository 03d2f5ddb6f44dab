#include "frame/checked/CheckedModule.h"

#include "support/Fixtures.h"
#include "support/TuneBytes.h"

#include <dumb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

} // namespace
