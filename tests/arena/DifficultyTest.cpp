// A difficulty outside easy, normal and hard plays exactly as easy, for
// every creature whose behaviour depends on the difficulty.
#include "EnemyKindTestSupport.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

using namespace enemykind;

namespace {

struct Seen {
    int32_t type;
    Vec2 pos;
    Vec2 vel;
    bool operator==(const Seen& o) const { return type == o.type && pos == o.pos && vel == o.vel; }
};

class DifficultyTest : public EnemyKindTest {
protected:
    // Everything a game would see of one creature over 120 time units from
    // a fixed seed: after every update, the type, place and speed of each
    // enemy in the arena (its bullets, mines and shrapnel too). A Mine is
    // shot down early, so that its ring counts.
    std::vector<Seen> play(int32_t type, int32_t difficulty)
    {
        enemies->clearAll();
        particles->clear();
        std::srand(2024);
        Enemy* creature = spawn(type, at(-0.3f, -0.2f), at(0.01f, 0.0f), difficulty);
        std::vector<Seen> seen;
        for (int update = 0; update < 600; ++update) {
            for (Enemy* e = enemies->head; e; e = e->next)
                e->target = at(0.45f, 0.35f);
            if (type == ENEMY_MINE && update == 5)
                shootDown(creature);
            frame();
            for (Enemy* e = enemies->head; e; e = e->next)
                seen.push_back(Seen{e->type, e->pos, e->vel});
        }
        return seen;
    }
};

TEST_F(DifficultyTest, AnOutOfRangeDifficultyPlaysAsEasy)
{
    const struct {
        int32_t type;
        const char* name;
    } kinds[] = {
        {ENEMY_GRUNT, "Grunt"}, {ENEMY_BRAIN, "Brain"},   {ENEMY_ZOMBIE, "Zombie"}, {ENEMY_MINE, "Mine"},
        {ENEMY_MINE_DROPPER, "MineDropper"}, {ENEMY_PINKY, "Pinky"}, {ENEMY_TANK, "Tank"}, {ENEMY_TURRET, "Turret"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::vector<Seen> easy = play(k.type, DIFFICULTY_EASY);
        // The scene shows the difficulty: normal and hard play differently.
        EXPECT_FALSE(play(k.type, DIFFICULTY_NORMAL) == easy);
        EXPECT_FALSE(play(k.type, DIFFICULTY_HARD) == easy);
        for (int32_t out : {3, -1, 100, INT_MIN, INT_MAX})
            EXPECT_TRUE(play(k.type, out) == easy) << "difficulty " << out;
    }
}

} // namespace
