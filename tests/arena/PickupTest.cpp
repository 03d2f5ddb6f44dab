// Survivors and their manager: walking, pausing with a mood bubble, turning,
// rescue bonuses, fading out and bursting, and the manager's list.

#include "arena/ParticleSystem.h"
#include "arena/Pickup.h"
#include "arena/PickupManager.h"
#include "arena/PlayerSquad.h"
#include "frame/Text.h"

#include "CraftTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

using namespace crafttest;

namespace {

// Fixture colours of the cells of "Pickups.bmp".
const uint32_t POSE0 = 0xc83232;
const uint32_t POSE1 = 0x32c832;
const uint32_t POSE2 = 0x3232c8;
// MOOD1, MOOD2 and RESCUED fill their whole cell except a one-pixel margin, so a read near the
// bubble's centre sees the exact value, and tests compare these values against pixels read back
// from the back buffer.
const uint32_t MOOD1 = 0xc8c832;
const uint32_t MOOD2 = 0xc832c8;
const uint32_t RESCUED = 0x32c8c8;

// Gives the fixture colour at pixel (x, y), each 0 to 31, of a cell numbered row by row with 8
// cells per row: cells 0 to 2 are the three poses and 3 to 5 dark squares, both only in the
// 12-pixel middle; 6 is solid white; 7 to 9 fill all but the margin; every other cell is MAGENTA.
uint32_t pickupCell(int cell, int x, int y)
{
    // Bodies and shadows fill only the middle of their cell, so the glow
    // drawn under them shows around them.
    bool middle = x >= 10 && x < 22 && y >= 10 && y < 22;
    // The outermost row and column of the 32-pixel cell, which the bubble and rescued cells leave
    // MAGENTA.
    bool margin = x == 0 || y == 0 || x == 31 || y == 31;
    switch (cell) {
    case 0: return middle ? POSE0 : MAGENTA;
    case 1: return middle ? POSE1 : MAGENTA;
    case 2: return middle ? POSE2 : MAGENTA;
    case 3:
    case 4:
    case 5: return middle ? 0x101010 : MAGENTA;
    case 6: return 0xffffff;
    case 7: return margin ? MAGENTA : MOOD1;
    case 8: return margin ? MAGENTA : MOOD2;
    case 9: return margin ? MAGENTA : RESCUED;
    default: return MAGENTA;
    }
}

// Records the first n values rand gives after seeding, then seeds again so the code under test
// draws exactly this sequence next. Any rand call between this and the update that uses the
// numbers shifts them, so callers take it just before the step they check.
std::vector<int> randSequence(unsigned seed, int n)
{
    srand(seed);
    std::vector<int> values;
    for (int i = 0; i < n; ++i)
        values.push_back(rand());
    srand(seed);
    return values;
}

using arenatest::expectConsistentList;

// Follows next from head until null, so an empty list counts 0.
int textCount(const FloatingTextList& texts)
{
    int n = 0;
    for (const FloatingText* t = texts.head; t; t = t->next)
        ++n;
    return n;
}

// A squad, the world particles, the texts and the survivor manager, in a
// folder of stand-in art whose cells have plain colours.
class SurvivorTest : public SquadTest {
protected:
    // The sheet is written into the squad fixture's art folder before the manager exists, so the
    // file is in place when the manager is built; TearDown frees the three in reverse.
    void SetUp() override
    {
        SquadTest::SetUp();
        // Each pixel is mapped to its cell row by row: pixel (70, 40) lies in row 1, column 2, so
        // cell 10 (MAGENTA), at local (6, 8).
        writeBmp24(dir.path() + "/Art/Pickups.bmp", 256, 256,
                   [](int x, int y) { return pickupCell((y / 32) * 8 + x / 32, x % 32, y % 32); });
        particles = std::make_unique<ParticleSystem>();
        texts = std::make_unique<FloatingTextList>(nullptr);
        pickups = std::make_unique<PickupManager>(particles.get(), texts.get(), sounds.get());
    }

    // The manager goes first because it holds raw pointers to the particles and texts; the base
    // teardown runs last, after everything built on it.
    void TearDown() override
    {
        pickups.reset();
        texts.reset();
        particles.reset();
        SquadTest::TearDown();
    }

    // Relies on spawn appending to the tail. The pointer stays owned by the manager and must not
    // be used once the survivor has been removed.
    Pickup* spawnSurvivor(Vec2 pos, Vec2 dir = Vec2())
    {
        pickups->spawn(PICKUP_SURVIVOR, pos, dir);
        return pickups->tail;
    }

    // Each call is a step of 0.2, so 5 calls make one time unit and 50 calls make 10.
    void updates(int n)
    {
        for (int i = 0; i < n; ++i)
            pickups->updateAll(0.2f);
    }

    std::unique_ptr<ParticleSystem> particles;
    std::unique_ptr<FloatingTextList> texts;
    std::unique_ptr<PickupManager> pickups;
};

} // namespace

TEST_F(SurvivorTest, SpawnMakesAWalkingSurvivorWithTheManagersServices)
{
    // spawn returns the manager's count after the call, so a refused type returns the unchanged 2.
    EXPECT_EQ(pickups->spawn(PICKUP_SURVIVOR, at(0.3f, -0.2f), Vec2()), 1);
    EXPECT_EQ(pickups->spawn(PICKUP_SURVIVOR, at(0.1f, 0.1f), at(0.0f, 1.0f)), 2);
    // Only survivors exist; any other type adds nothing.
    EXPECT_EQ(pickups->spawn(1, at(0.0f, 0.0f), Vec2()), 2);
    EXPECT_EQ(pickups->spawn(-1, at(0.0f, 0.0f), Vec2()), 2);
    expectConsistentList(*pickups);

    Pickup* s = pickups->head;
    EXPECT_NE(dynamic_cast<Survivor*>(s), nullptr);
    EXPECT_EQ(s->pos, at(0.3f, -0.2f));
    EXPECT_EQ(s->dir, Vec2());
    EXPECT_EQ(pickups->tail->dir, at(0.0f, 1.0f));
    EXPECT_EQ(s->life, 10.0f);
    EXPECT_EQ(s->state, SURVIVOR_WALK);
    EXPECT_EQ(s->timer, 10.0f);
    EXPECT_EQ(s->w, 0.1f);
    EXPECT_EQ(s->h, 0.1f);
    EXPECT_EQ(s->type, PICKUP_SURVIVOR);
    EXPECT_EQ(s->sheet, &pickups->sheet);
    EXPECT_EQ(s->particles, particles.get());
    EXPECT_EQ(s->texts, texts.get());
    EXPECT_EQ(s->sounds, sounds.get());
    // Slot 9 is the rescued cell of the fixture sheet; a non-zero texture shows the sheet was
    // loaded.
    EXPECT_NE(pickups->sheet.slots[9].texture, 0u);
}

TEST_F(SurvivorTest, WalksOnTheSpotThenPausesWithAMoodThenTurnsAndWalksOff)
{
    // Drawn before the spawn and the 51 updates, so the test also requires that neither spawning
    // nor walking without a direction takes a value from rand before the pause picks its mood.
    std::vector<int> r = randSequence(1234, 3);
    Pickup* s = spawnSurvivor(at(0.2f, 0.3f));

    // The first walk countdown of 10 runs out at the 51st update; with no
    // direction yet the survivor steps on the spot.
    updates(50);
    EXPECT_EQ(s->state, SURVIVOR_WALK);
    EXPECT_EQ(s->pos, at(0.2f, 0.3f));
    // Stepping on the spot: the walk clock has run about 50 x 0.2 = 10 while the position stayed
    // put.
    EXPECT_GT(s->walkTimer, 9.9f);
    updates(1);
    EXPECT_EQ(s->state, SURVIVOR_PAUSE);
    // The mood is a rand value modulo 5, so 0 to 4.
    EXPECT_EQ(s->mood, r[0] % 5);
    EXPECT_EQ(s->walkFrame, 1.0f);
    // The pause starts counting in the update that began it.
    EXPECT_EQ(s->timer, 10.0f - 0.2f);

    // The pause is 10 units long: 49 more updates leave it paused, and the 50th ends it.
    updates(49);
    EXPECT_EQ(s->state, SURVIVOR_PAUSE);
    EXPECT_EQ(s->pos, at(0.2f, 0.3f));
    updates(1);
    // The turn happens in the same update: a whole-degree direction, then a
    // walk of 10 to 19, mood cleared.
    EXPECT_EQ(s->state, SURVIVOR_WALK);
    EXPECT_EQ(s->mood, 0);
    EXPECT_EQ(s->dir, Vec2::dirFromAngle(static_cast<float>(r[1] % 360)));
    // For example, r[2] = 37 gives 10 + 7, a walk of 17.
    EXPECT_EQ(s->timer, static_cast<float>(10 + r[2] % 10));

    // Then 0.02 per time unit along the new direction.
    Vec2 start = s->pos;
    Vec2 dir = s->dir;
    updates(1);
    // Distance per update is direction x step x speed: a unit direction moves 0.2 x 0.02 = 0.004.
    Vec2 step = dir * 0.2f * 0.02f;
    EXPECT_EQ(s->pos, start + step);
}

TEST_F(SurvivorTest, StaysInsideTheArenaAndKeepsWalkingAgainstTheEdge)
{
    // Timer 19 keeps it walking through all 20 updates; unclamped it would travel 20 x 0.004 =
    // 0.08 along (0.6, -0.8) to (1.248, -1.004), so both axes end on the limits 1.22 and -0.95.
    Pickup* s = spawnSurvivor(at(1.2f, -0.94f), at(0.6f, -0.8f));
    s->timer = 19.0f;
    updates(20);
    EXPECT_EQ(s->pos, at(1.22f, -0.95f));
    EXPECT_EQ(s->state, SURVIVOR_WALK);

    // Clamping also applies to a survivor standing still: one update pulls (-1.3, 2.0) in to
    // (-1.22, 0.95).
    Pickup* far = spawnSurvivor(at(-1.3f, 2.0f));
    updates(1);
    EXPECT_EQ(far->pos, at(-1.22f, 0.95f));
}

TEST_F(SurvivorTest, BoxesThatTouchOverlap)
{
    Pickup* s = spawnSurvivor(at(0.0f, 0.0f));
    // w and h are full sizes around the centre: boxes overlap while the centre distance on each
    // axis is at most half their summed sizes, here 0.05 + 0.05 = 0.1, so exactly touching counts.
    EXPECT_EQ(s->overlaps(0.1f, 0.0f, 0.1f, 0.1f), 1);
    EXPECT_EQ(s->overlaps(0.0f, -0.1f, 0.1f, 0.1f), 1);
    EXPECT_EQ(s->overlaps(0.1001f, 0.0f, 0.1f, 0.1f), 0);
    EXPECT_EQ(s->overlaps(0.0f, 0.1001f, 0.1f, 0.1f), 0);
    // The ship's full box reaches 0.085 from the centre.
    EXPECT_EQ(s->overlaps(-0.085f, 0.08f, 0.07f, 0.07f), 1);
    // 0.05 + 0.07 / 2 = 0.085, so a centre 0.086 away misses.
    EXPECT_EQ(s->overlaps(-0.086f, 0.0f, 0.07f, 0.07f), 0);
}

TEST_F(SurvivorTest, RescuesPayAGrowingBonusToTheCraftThatTouches)
{
    PlayerShip* ship = addShip(at(0.0f, 0.0f));
    squad->addCraft(at(0.5f, 0.0f), CRAFT_MISSILE_DRONE);
    PlayerShip* drone = squad->tail;

    // The bonus is 1000 times the collector's multiplier, which then rises by one up to 5:
    // multipliers 1 to 5 pay 1000 to 5000, and every later rescue pays 5000.
    const int32_t bonuses[] = {1000, 2000, 3000, 4000, 5000, 5000, 5000};
    int32_t total = 0;
    for (int32_t bonus : bonuses) {
        Pickup* s = spawnSurvivor(at(0.1f, 0.2f));
        s->life = 0.0f; // as the collision pass leaves it
        s->collect(ship);
        total += bonus;
        EXPECT_EQ(ship->score, total);
        EXPECT_EQ(s->state, SURVIVOR_COLLECTED);
        // Collecting restarts life at 10, the length of the fade.
        EXPECT_EQ(s->life, 10.0f);
        ASSERT_NE(texts->tail, nullptr);
        EXPECT_STREQ(texts->tail->text, ("+" + std::to_string(bonus)).c_str());
        EXPECT_EQ(texts->tail->pos, at(0.1f, 0.2f));
        EXPECT_EQ(texts->tail->vel, at(0.0f, 0.01f));
    }
    EXPECT_EQ(ship->bonusMultiplier, 5);

    // A drone pays from its own multiplier into its own score.
    Pickup* s = spawnSurvivor(at(0.5f, 0.0f));
    s->collect(drone);
    EXPECT_EQ(drone->score, 1000);
    EXPECT_EQ(drone->bonusMultiplier, 2);
    EXPECT_EQ(ship->score, total);

    // Touching a rescued survivor again only restarts its fade.
    s->life = 0.0f;
    // Counted first to show that a second touch adds no floating text.
    int before = textCount(*texts);
    s->collect(drone);
    s->collect(ship);
    EXPECT_EQ(s->life, 10.0f);
    EXPECT_EQ(drone->score, 1000);
    EXPECT_EQ(ship->score, total);
    EXPECT_EQ(textCount(*texts), before);
}

TEST_F(SurvivorTest, ARescuedSurvivorStandsFadesAndBurstsWhenItsLifeRunsOut)
{
    PlayerShip* ship = addShip(at(0.0f, 0.0f));
    Pickup* s = spawnSurvivor(at(0.4f, -0.3f), at(1.0f, 0.0f));
    s->collect(ship);

    // A rescued survivor stands still despite its direction (1, 0); its life of 10 lasts 50
    // updates with nothing burst yet.
    updates(50);
    ASSERT_EQ(pickups->count, 1);
    EXPECT_EQ(s->pos, at(0.4f, -0.3f));
    EXPECT_EQ(particles->count, 0);

    // Taken just before the update that removes it, since the burst draws 20 values from rand.
    std::vector<int> r = randSequence(99, 20);
    updates(1);
    EXPECT_EQ(pickups->count, 0);
    EXPECT_EQ(pickups->head, nullptr);
    EXPECT_EQ(pickups->tail, nullptr);

    // Ten white particles, each from two random numbers, the first for y.
    ASSERT_EQ(particles->count, 10);
    int i = 0;
    for (Particle* p = particles->head; p; p = p->next, i += 2) {
        EXPECT_EQ(p->pos, at(0.4f, -0.3f));
        // Each component is (value % 100 - 50) x 0.001, so from -0.05 to 0.049.
        EXPECT_EQ(p->vel.x, (r[i + 1] % 100 - 50) * 0.001f);
        EXPECT_EQ(p->vel.y, (r[i] % 100 - 50) * 0.001f);
        EXPECT_EQ(p->life, 100.0f);
        EXPECT_EQ(p->w, 0.05f);
        EXPECT_EQ(p->dw, -0.0009f);
        EXPECT_EQ(p->colour.b, 1.0f);
        EXPECT_EQ(p->colourRate.b, -0.3f);
    }
}

struct RemovalCase {
    // Removing head, middle and tail each rewires different links of the manager's list.
    int killed; // index in spawn order
    const char* name;
};

// Lets the test framework print the case by its name in failure output.
void PrintTo(const RemovalCase& c, std::ostream* os)
{
    *os << c.name;
}

class SurvivorRemoval : public SurvivorTest, public testing::WithParamInterface<RemovalCase> {};

// A survivor a Brain touched (life 0, never collected) goes in the next
// walk, with its burst, and the list stays whole.
TEST_P(SurvivorRemoval, TheDeadOneGoesWithABurstAndTheListStaysLinked)
{
    // Three survivors at x = 0, 0.1 and 0.2.
    std::vector<Pickup*> all;
    for (int i = 0; i < 3; ++i)
        all.push_back(spawnSurvivor(at(0.1f * i, 0.0f)));
    all[GetParam().killed]->life = 0.0f;
    // Dropped from the expected list so all holds the two survivors that remain, in their order.
    all.erase(all.begin() + GetParam().killed);

    updates(1);
    EXPECT_EQ(pickups->count, 2);
    EXPECT_EQ(pickups->head, all[0]);
    EXPECT_EQ(pickups->tail, all[1]);
    EXPECT_EQ(all[0]->next, all[1]);
    expectConsistentList(*pickups);
    EXPECT_EQ(particles->count, 10);
}

// Each case's name becomes the test's suffix, as in
// Position/SurvivorRemoval.TheDeadOneGoesWithABurstAndTheListStaysLinked/middle.
INSTANTIATE_TEST_SUITE_P(Position, SurvivorRemoval,
                         testing::Values(RemovalCase{0, "head"}, RemovalCase{1, "middle"}, RemovalCase{2, "tail"}),
                         [](const testing::TestParamInfo<RemovalCase>& info) { return info.param.name; });

TEST_F(SurvivorTest, ClearAllRemovesEverySurvivorWithoutBurstOrScore)
{
    PlayerShip* ship = addShip(at(0.0f, 0.0f));
    spawnSurvivor(at(0.0f, 0.0f));
    // This rescue adds a text and score before the counts are taken, so only clearAll's own
    // effects are measured.
    spawnSurvivor(at(0.2f, 0.0f))->collect(ship);
    spawnSurvivor(at(0.4f, 0.0f));
    int score = ship->score;
    int textsBefore = textCount(*texts);

    pickups->clearAll();
    EXPECT_EQ(pickups->count, 0);
    EXPECT_EQ(pickups->head, nullptr);
    EXPECT_EQ(pickups->tail, nullptr);
    EXPECT_EQ(particles->count, 0);
    EXPECT_EQ(ship->score, score);
    EXPECT_EQ(textCount(*texts), textsBefore);

    // The manager is usable afterwards.
    EXPECT_EQ(pickups->spawn(PICKUP_SURVIVOR, at(0.0f, 0.0f), Vec2()), 1);
    expectConsistentList(*pickups);
}

struct MoodCase {
    int32_t mood;
    // Black is read when nothing is drawn, since the buffer is cleared to 0, 0, 0 before drawing.
    uint32_t bubble; // colour at the bubble's centre; 0 for none
};

void PrintTo(const MoodCase& c, std::ostream* os)
{
    *os << "mood " << c.mood;
}

class SurvivorMood : public SurvivorTest, public testing::WithParamInterface<MoodCase> {};

TEST_P(SurvivorMood, OnlyMoodsOneAndTwoShowABubble)
{
    Pickup* s = spawnSurvivor(at(0.0f, 0.0f));
    s->state = SURVIVOR_PAUSE;
    // A full pause timer of 10 draws the bubble at full strength, so the read equals the fixture
    // colour.
    s->timer = 10.0f;
    s->mood = GetParam().mood;

    clearBackBuffer(0, 0, 0);
    pickups->drawAll();
    expectRgb(readWorldPixel(0.07f, 0.05f), GetParam().bubble);
}

INSTANTIATE_TEST_SUITE_P(Moods, SurvivorMood,
                         testing::Values(MoodCase{0, 0}, MoodCase{1, MOOD1}, MoodCase{2, MOOD2}, MoodCase{3, 0},
                                         MoodCase{4, 0}),
                         [](const testing::TestParamInfo<MoodCase>& info) {
                             return "Mood" + std::to_string(info.param.mood);
                         });

TEST_F(SurvivorTest, TheBubbleFadesOverThePauseAndTheRescuedSurvivorFadesWithoutGlow)
{
    PlayerShip* ship = addShip(at(0.9f, 0.9f));
    Pickup* s = spawnSurvivor(at(0.0f, 0.0f));
    s->state = SURVIVOR_PAUSE;
    s->walkFrame = 1.0f;
    s->timer = 5.0f;
    s->mood = 1;

    clearBackBuffer(0, 0, 0);
    pickups->drawAll();
    // With the timer at 5 of 10 the bubble draws at half strength: MOOD1's channels 0xc8, 0xc8,
    // 0x32 become 0x64, 0x64, 0x19.
    expectRgb(readWorldPixel(0.07f, 0.05f), 0x646419);
    // The glow at phase 0 is tinted (1, 1, 0.5) and added onto the floor.
    expectRgb(readWorldPixel(0.03f, -0.03f), 0xffff7f);
    expectRgb(readWorldPixel(0.0f, 0.0f), POSE1);

    s->collect(ship);
    s->life = 5.0f;
    clearBackBuffer(0, 0, 0);
    pickups->drawAll();
    // After the rescue, at life 5 of 10, the RESCUED colour is drawn at half strength in the
    // bubble's place, and POSE1 at half strength at the centre.
    expectRgb(readWorldPixel(0.07f, 0.05f), 0x196464);
    expectRgb(readWorldPixel(0.03f, -0.03f), 0x000000);
    expectRgb(readWorldPixel(0.0f, 0.0f), 0x196419);
}

struct PoseCase {
    float walkFrame;
    float walkTimer;
    uint32_t pose;        // colour drawn
    float walkFrameAfter; // after the draw
};

void PrintTo(const PoseCase& c, std::ostream* os)
{
    *os << "frame " << c.walkFrame << " timer " << c.walkTimer;
}

class SurvivorPose : public SurvivorTest, public testing::WithParamInterface<PoseCase> {};

TEST_P(SurvivorPose, TheWalkCycleShowsPosesZeroOneTwoOne)
{
    Pickup* s = spawnSurvivor(at(0.0f, 0.0f));
    s->walkFrame = GetParam().walkFrame;
    s->walkTimer = GetParam().walkTimer;

    clearBackBuffer(0, 0, 0);
    pickups->drawAll();
    expectRgb(readWorldPixel(0.0f, 0.0f), GetParam().pose);
    EXPECT_EQ(s->walkFrame, GetParam().walkFrameAfter);
}

// Drawing moves to the next frame only when walkTimer is above 2, wrapping 3 to 0, and frames 0,
// 1, 2, 3 show poses 0, 1, 2, 1: a timer of 2.0 leaves frame 2 alone, while 2.1 moves it to 3,
// which shows POSE1.
INSTANTIATE_TEST_SUITE_P(Cycle, SurvivorPose,
                         testing::Values(PoseCase{0.0f, 0.0f, POSE0, 0.0f}, PoseCase{1.0f, 1.9f, POSE1, 1.0f},
                                         PoseCase{2.0f, 2.0f, POSE2, 2.0f}, PoseCase{3.0f, 0.0f, POSE1, 3.0f},
                                         PoseCase{0.0f, 2.1f, POSE1, 1.0f}, PoseCase{2.0f, 2.1f, POSE1, 3.0f},
                                         PoseCase{3.0f, 2.1f, POSE0, 0.0f}),
                         [](const testing::TestParamInfo<PoseCase>& info) {
                             return "Frame" + arenatest::numberName(info.param.walkFrame) + "Timer" +
                                    arenatest::numberName(info.param.walkTimer);
                         });

TEST_F(SurvivorTest, FacesAgainstItsWalkingDirection)
{
    struct {
        Vec2 dir;
        float facing;
    } cases[] = {{Vec2(), 0.0f}, {at(1.0f, 0.0f), 180.0f}, {at(0.0f, 1.0f), 270.0f}, {at(-1.0f, 0.0f), 0.0f}};
    for (const auto& c : cases) {
        Pickup* s = spawnSurvivor(at(0.0f, 0.0f), c.dir);
        s->draw();
        EXPECT_EQ(s->facing, c.facing) << c.dir.x << ", " << c.dir.y;
    }
}
