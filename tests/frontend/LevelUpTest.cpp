// The level-up screen and the fade to black, with the mouse motion and the
// button scripted frame by frame.
#include "FrontEndFixture.h"

#include "arena/PlayerSquad.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// The offers a seed gives: three distinct draws of rand() % 6.
std::array<int, 3> offersFor(unsigned seed)
{
    // Reseeding moves the process-wide rand() state, so a caller that wants the screen to draw
    // these same offers must call srand(seed) again afterwards, as every test here does.
    std::srand(seed);
    std::array<int, 3> o;
    o[0] = std::rand() % 6;
    // Each do/while draws again until the value differs from the rows above it, so the three rows
    // never offer the same upgrade.
    do
        o[1] = std::rand() % 6;
    while (o[1] == o[0]);
    do
        o[2] = std::rand() % 6;
    while (o[2] == o[0] || o[2] == o[1]);
    return o;
}

// A seed whose offer on the given row is the given upgrade.
unsigned seedOffering(int upgrade, int row)
{
    // The scan has no upper bound and returns the lowest matching seed. Because the offers on one
    // seed are distinct, only the requested row offers that upgrade.
    for (unsigned seed = 1;; ++seed)
        if (offersFor(seed)[row] == upgrade)
            return seed;
}

// One frame of pointer input: mickeys read after the frame, and the left button.
struct Hand {
    // dx and dy go to setMickeys in the flip that ends the frame, so the pointer moves for the
    // next frame's read. button sets bit 1 of mouse_b.
    int dx, dy;
    bool button;
};

// Plays the hands frame by frame; after them the pointer rests with the button up.
void playHands(const std::vector<Hand>& hands)
{
    // n counts flips from 1, so hands[n - 1] is frame n's input. Past the list a zero Hand keeps
    // the pointer still with the button up.
    frame_script::onFlip([hands](int n) {
        bool inScript = n <= static_cast<int>(hands.size());
        Hand h = inScript ? hands[n - 1] : Hand{0, 0, false};
        frame_script::setMickeys(h.dx, h.dy);
        mouse_b = h.button ? 1 : 0;
    });
}

// Taken just before and just after levelUp, so each expectation is a difference and does not
// depend on what earlier iterations added to the squad.
struct Snapshot {
    int lives, weapon, score, count, droneLevel, tailKind;
    Vec2 tailPos;
};

// droneLevel is -1 when the head has no next craft. The squad must hold at least the ship, which
// SetUp adds.
Snapshot snapshot(const PlayerSquad& squad)
{
    return {squad.head->lives, squad.head->weaponLevel, squad.head->score, squad.count,
            squad.head->next ? squad.head->next->weaponLevel : -1, squad.tail->kind, squad.tail->pos};
}

class LevelUpTest : public FrontEndFixture {
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        squad = std::make_unique<PlayerSquad>(sounds.get());
        squad->addCraft(Vec2(), CRAFT_PLAYER_SHIP);
        squad->head->pos.set(0.5f, 0.5f);
    }
    std::unique_ptr<PlayerSquad> squad;
};

TEST_F(LevelUpTest, TheClickedRowsUpgradeIsAppliedThenTheFadeRuns)
{
    // A shot drone at level 3 gives UPGRADE_DRONE_LEVEL a drone to raise.
    squad->addCraft(Vec2(), CRAFT_SHOT_DRONE);
    squad->head->next->weaponLevel = 3;
    // Mickeys that bring the pointer from the middle into each row's band.
    const int toRow[3] = {-100, 100, 300};
    for (int upgrade = 0; upgrade < 6; ++upgrade) {
        // upgrade % 3 puts the six upgrades on the rows 0, 1, 2, 0, 1, 2, so each row is clicked
        // twice.
        int row = upgrade % 3;
        unsigned seed = seedOffering(upgrade, row);
        // reset clears the flip count and the played sounds that the previous iteration left.
        frame_script::reset();
        std::srand(seed);
        // Frame 1 moves the pointer into the row's band, and frame 2 clicks there.
        playHands({{0, toRow[row], false}, {0, 0, true}});
        Snapshot before = snapshot(*squad);
        front->levelUp(squad.get());
        Snapshot after = snapshot(*squad);

        SCOPED_TRACE("upgrade " + std::to_string(upgrade));
        // The two scripted frames, then the 51 flips of fadeToBlack.
        EXPECT_EQ(frame_script::flips(), 2 + 51);
        EXPECT_EQ(after.lives, before.lives + (upgrade == UPGRADE_EXTRA_LIFE));
        EXPECT_EQ(after.weapon, before.weapon + (upgrade == UPGRADE_WEAPON_LEVEL));
        EXPECT_EQ(after.score, before.score + (upgrade == UPGRADE_SCORE_BONUS ? 200000 : 0));
        // The drone level stops at 4.
        EXPECT_EQ(after.droneLevel, upgrade == UPGRADE_DRONE_LEVEL ? 4 : before.droneLevel);
        // The squad keeps growing across iterations, and each drone upgrade appends one craft at
        // the origin as the new tail.
        bool newDrone = upgrade == UPGRADE_MISSILE_DRONE || upgrade == UPGRADE_SHOT_DRONE;
        EXPECT_EQ(after.count, before.count + (newDrone ? 1 : 0));
        if (newDrone) {
            EXPECT_EQ(after.tailKind, upgrade == UPGRADE_MISSILE_DRONE ? CRAFT_MISSILE_DRONE : CRAFT_SHOT_DRONE);
            EXPECT_EQ(after.tailPos, Vec2());
        }
    }
}

TEST_F(LevelUpTest, OnlyTheHeightOfAClickMatters)
{
    struct Case {
        const char* name;
        std::vector<Hand> hands;
        int row;   // the row taken
        int frame; // the frame in which it is taken
    };
    // Each Case gives the frame in which the click takes effect; the expected flips are that frame
    // plus the fade's 51.
    const std::vector<Case> cases = {
        // The pointer starts in the middle, in no band: clicks there do nothing.
        {"held from the middle, moving down: the first band entered",
         {{0, 0, true}, {0, 0, true}, {0, 20, true}, {0, 20, true}, {0, 20, true}, {0, 20, true}}, 1, 6},
        {"between two bands nothing, then inside a band far to the side",
         {{0, -200, true}, {0, 0, true}, {5000, 0, false}, {0, 120, false}, {0, 0, true}}, 0, 5},
        {"beyond the bottom the pointer stops at -0.4, below every band",
         {{0, 1000, true}, {0, 0, true}, {0, -100, false}, {0, 0, true}}, 2, 4},
        {"the pick is the row shown, not where this frame's motion leads",
         {{0, -100, false}, {0, 500, true}}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame_script::reset();
        // The seed puts the shot drone only on c.row, so one extra shot drone at the tail proves
        // that this row, and no other, was taken.
        unsigned seed = seedOffering(UPGRADE_SHOT_DRONE, c.row);
        std::srand(seed);
        int before = squad->count;
        playHands(c.hands);
        front->levelUp(squad.get());
        EXPECT_EQ(frame_script::flips(), c.frame + 51);
        ASSERT_EQ(squad->count, before + 1);
        EXPECT_EQ(squad->tail->kind, CRAFT_SHOT_DRONE);
    }
}

TEST_F(LevelUpTest, AButtonHeldFromTheGameIsWaitedOutBeforeAnythingIsDrawn)
{
    std::srand(seedOffering(UPGRADE_EXTRA_LIFE, 0));
    playHands({{0, -100, false}, {0, 0, true}});
    // The button is already down when levelUp starts, as if held over from play.
    mouse_b = 1;
    // Starts at -1 so that a thread which never ran also fails the check.
    std::atomic<int> flipsWhileHeld{-1};
    std::thread hand([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The flip count is read just before the release, so a value of 0 means nothing was
        // flipped while the button was held.
        flipsWhileHeld = frame_script::flips();
        mouse_b = 0;
    });
    front->levelUp(squad.get());
    hand.join();
    EXPECT_EQ(flipsWhileHeld, 0);
    // Once the button is up, the two scripted frames and the fade run as usual.
    EXPECT_EQ(frame_script::flips(), 2 + 51);
    EXPECT_EQ(squad->head->lives, 4);
}

TEST_F(LevelUpTest, TheScreenDarkensItsMiddleAndKeepsTheGamePictureAround)
{
    std::srand(seedOffering(UPGRADE_SCORE_BONUS, 1));
    Rgb inside{-1, -1, -1}, outside{-1, -1, -1};
    int brightestOfRow[3] = {-1, -1, -1};
    // Both buffers start white, so any area the screen never draws over stays 255.
    clearBackBuffer(255, 255, 255);
    glDrawBuffer(GL_FRONT);
    clearBackBuffer(255, 255, 255);
    glDrawBuffer(GL_BACK);
    // Frame 1 moves the pointer onto row 1, frames 2–12 rest, and frame 13 clicks.
    std::vector<Hand> hands(12, Hand{0, 0, false});
    hands[0].dy = 100; // onto row 1
    hands.push_back({0, 0, true});
    frame_script::onFlip([&](int n) {
        // The sampling happens in flip 12, before the click, while the rows are still shown.
        if (n == 12) {
            // Both buffers have now been darkened several times.
            inside = readWorldPixel(0.9f, -0.45f);
            outside = readWorldPixel(1.15f, 0.8f);
            // Each row's baseline is y = 0.15 - 0.2 * row (0.15, -0.05, -0.25). The strip of 0.06
            // below it is scanned for the brightest red.
            for (int row = 0; row < 3; ++row)
                for (float x = -0.7f; x < 0.0f; x += 0.003f)
                    for (float dy = 0.0f; dy < 0.06f; dy += 0.004f)
                        brightestOfRow[row] = std::max(brightestOfRow[row],
                                                       readWorldPixel(x, 0.15f - 0.2f * row - dy).r);
        }
        // Past the list the index falls back to 0, so the fade's frames get hands[0], with the
        // button up.
        Hand h = hands[n - 1 < static_cast<int>(hands.size()) ? n - 1 : 0];
        frame_script::setMickeys(h.dx, h.dy);
        mouse_b = h.button ? 1 : 0;
    });
    front->levelUp(squad.get());
    EXPECT_LT(inside.r + inside.g + inside.b, 20);
    EXPECT_EQ(outside.r, 255);
    EXPECT_EQ(outside.g, 255);
    // The row under the pointer is white, the others grey.
    EXPECT_GT(brightestOfRow[1], 220);
    EXPECT_LT(brightestOfRow[0], 170);
    EXPECT_GT(brightestOfRow[0], 120);
    EXPECT_LT(brightestOfRow[2], 170);
}

TEST_F(LevelUpTest, FadeToBlackIs51FramesOfRisingAlphaOverThePicture)
{
    // Both buffers are cleared to white, so the first frame's brightness is a known 255.
    clearBackBuffer(255, 255, 255);
    glDrawBuffer(GL_FRONT);
    clearBackBuffer(255, 255, 255);
    glDrawBuffer(GL_BACK);
    std::vector<int> brightness;
    // One corner point is sampled at every flip of the fade.
    frame_script::onFlip([&](int) { brightness.push_back(readWorldPixel(1.2f, 0.95f).r); });
    front->fadeToBlack();
    ASSERT_EQ(frame_script::flips(), 51);
    // The first frame draws with alpha 0; then the picture only darkens.
    EXPECT_EQ(brightness[0], 255);
    EXPECT_LT(brightness[1], 255);
    for (size_t i = 1; i < brightness.size(); ++i)
        EXPECT_LE(brightness[i], brightness[i - 1]) << i;
    EXPECT_LT(brightness.back(), 10);
}

TEST_F(LevelUpTest, UpgradeRowsPrintTheirTextAtTheirHeightAndUnknownTypesNothing)
{
    // Counts pixels with red above 100 on one horizontal line from x = -0.7 to 0.3 in steps of
    // 0.005, about 200 samples.
    auto inkInStrip = [](float y) {
        int ink = 0;
        for (float x = -0.7f; x < 0.3f; x += 0.005f) {
            Rgb p = readWorldPixel(x, y);
            ink += p.r > 100;
        }
        return ink;
    };
    // The offers are drawn from rand() % 6, so -1, 6 and 1000 lie outside every type the screen
    // can offer.
    for (int type : {-1, 6, 1000}) {
        clearBackBuffer(0, 0, 0);
        front->printUpgradeRow(0, type, makecol(255, 255, 255));
        EXPECT_EQ(inkInStrip(0.15f - 0.03f), 0) << type;
    }
    for (int row = 0; row < 3; ++row) {
        clearBackBuffer(0, 0, 0);
        front->printUpgradeRow(row, UPGRADE_MISSILE_DRONE, makecol(255, 255, 255));
        // Ink must appear 0.03 below the row's baseline and none 0.1 above it, which pins the text
        // to its own row.
        float y = 0.15f - 0.2f * row;
        EXPECT_GT(inkInStrip(y - 0.03f), 0) << row;
        EXPECT_EQ(inkInStrip(y + 0.1f), 0) << row;
    }
}

} // namespace
