/*
 * Checks ray scene queries against the terrain described by terrain.cfg, comparing hits with the
 * heights the fixture generated and with the terrain's own height lookup. Each test's SetUp loads
 * the world geometry and creates one ray query. cast reuses that query for every ray, and TearDown
 * destroys it and clears the scene. Cases are kept in tables and run in loops, with SCOPED_TRACE
 * naming the failing case.
 */
#include "TerrainEngine.h"
#include "TerrainFixtures.h"

#include <Ogre.h>
#include <Terrain/OgreTerrain.h>

namespace
{
// The fixture terrain: 129 x 129 samples over 2000 x 2000 units, centred on
// the origin, heights 0..400.
const Ogre::Real HALF_SIZE = 1000, SPACING = 2000.0f / 128, MAX_HEIGHT = 400;

// A named ray for table-driven cases; the name only labels failures.
struct RayCase
{
    const char*   name;
    Ogre::Vector3 origin;
    Ogre::Vector3 direction;
};

class TerrainQuery : public ::testing::Test
{
protected:
    // The terrain only exists once setWorldGeometry has run, so terrain() must be read after it. A
    // failed ASSERT here stops the test before its body runs.
    void SetUp() override
    {
        scene = TerrainEngine::scene();
        scene->setWorldGeometry("terrain.cfg");
        terrain = TerrainEngine::terrain();
        ASSERT_NE(nullptr, terrain);
        // The query starts with a default ray, which cast replaces before every execution.
        query = scene->createRayQuery(Ogre::Ray());
    }

    // Clearing the scene removes the terrain and any entities, so the next test's setWorldGeometry
    // starts from an empty scene.
    void TearDown() override
    {
        scene->destroyQuery(query);
        scene->clearScene();
    }

    // The returned reference is the query's own result list. Any later cast overwrites it, so it
    // must be read before the next cast.
    Ogre::RaySceneQueryResult& cast(const Ogre::Vector3& origin, const Ogre::Vector3& direction)
    {
        query->setRay(Ogre::Ray(origin, direction));
        return query->execute();
    }

    // Counts only world-fragment entries; movable hits are ignored.
    static int fragments(const Ogre::RaySceneQueryResult& result)
    {
        int count = 0;
        for (const auto& entry : result)
            count += entry.worldFragment != nullptr;
        return count;
    }

    Ogre::SceneManager*  scene = nullptr;
    Ogre::Terrain*       terrain = nullptr;
    Ogre::RaySceneQuery* query = nullptr;
};

TEST_F(TerrainQuery, DownwardRayMeetsTheTerrainAtItsHeight)
{
    // Heightmap samples: the height is the heightmap's, with the image's top
    // row at -Z and its left column at -X.
    const int samples[][2] = {{0, 0}, {32, 38}, {64, 64}, {100, 20}, {128, 128}, {7, 121}};
    for (const auto& s : samples)
    {
        SCOPED_TRACE(testing::Message() << "sample " << s[0] << "," << s[1]);
        // For example, sample 64 maps to -1000 + 64 * 15.625 = 0 and sample 128 maps to +1000, the
        // far edge.
        const Ogre::Real x = -HALF_SIZE + s[0] * SPACING, z = -HALF_SIZE + s[1] * SPACING;
        const Ogre::RaySceneQueryResult& result = cast({x, 10000, z}, Ogre::Vector3::NEGATIVE_UNIT_Y);
        ASSERT_FALSE(result.empty());
        const Ogre::SceneQuery::WorldFragment* ground = result.front().worldFragment;
        ASSERT_NE(nullptr, ground);
        EXPECT_EQ(Ogre::SceneQuery::WFT_SINGLE_INTERSECTION, ground->fragmentType);
        // u and v here mirror the writer's x/(size-1) and y/(size-1). One 16-bit step is
        // 400/65535, about 0.006 units, so rounding stays within the 0.01 tolerance.
        EXPECT_NEAR(MAX_HEIGHT * fixtures::hill(s[0] / 128.0, s[1] / 128.0), ground->singleIntersection.y, 0.01);
        EXPECT_FLOAT_EQ(x, ground->singleIntersection.x);
        EXPECT_FLOAT_EQ(z, ground->singleIntersection.z);
        // The ground must be reported once, as a single intersection, not once per tile it
        // touches.
        EXPECT_EQ(1, fragments(result));
    }

    // Between samples: the terrain's own height lookup.
    const Ogre::Vector2 points[] = {{0, 0}, {-487.3f, -402.9f}, {333.3f, 250.5f}, {999, -999}, {-10, 640}};
    for (const auto& p : points)
    {
        SCOPED_TRACE(testing::Message() << "point " << p.x << "," << p.y);
        const Ogre::RaySceneQueryResult& result = cast({p.x, 10000, p.y}, Ogre::Vector3::NEGATIVE_UNIT_Y);
        ASSERT_FALSE(result.empty());
        ASSERT_NE(nullptr, result.front().worldFragment);
        EXPECT_NEAR(terrain->getHeightAtWorldPosition(p.x, 0, p.y),
                    result.front().worldFragment->singleIntersection.y, 0.01);
        // A ray straight down from y = 10000 travels 10000 minus the hit height, so the reported
        // distance must match that.
        EXPECT_NEAR(10000 - result.front().worldFragment->singleIntersection.y, result.front().distance, 0.01);
    }
}

TEST_F(TerrainQuery, SlantedRayMeetsTheTerrainWhereTheTerrainSaysItDoes)
{
    // The ray starts over the -X/+Z corner region and heads diagonally across the terrain and
    // downward.
    const Ogre::Ray ray({-900, 1200, 900}, Ogre::Vector3(1, -0.6f, -1).normalisedCopy());
    const Ogre::RaySceneQueryResult& result = cast(ray.getOrigin(), ray.getDirection());
    ASSERT_FALSE(result.empty());
    ASSERT_NE(nullptr, result.front().worldFragment);
    const Ogre::Vector3 hit = result.front().worldFragment->singleIntersection;
    EXPECT_NEAR(terrain->getHeightAtWorldPosition(hit), hit.y, 1.0);
    // For a unit direction, the length of the cross product is the hit's perpendicular distance
    // from the ray line.
    EXPECT_LT(ray.getDirection().crossProduct(hit - ray.getOrigin()).length(), 1.0);  // on the ray
}

TEST_F(TerrainQuery, RaysThatMissTheTerrainGiveNoFragment)
{
    // The misses cover four situations. Some rays pass one unit past an edge or land far away.
    // Others point away from the ground or start below every height, since the lowest height is
    // about 0.1 * 400 = 40 and -50 is under it. The level ray runs at 500, above MAX_HEIGHT, and
    // the last ray slants outward from near a corner.
    const RayCase misses[] = {
        {"beyond +X",            {HALF_SIZE + 1, 10000, 0},  Ogre::Vector3::NEGATIVE_UNIT_Y},
        {"beyond -Z",            {0, 10000, -HALF_SIZE - 1}, Ogre::Vector3::NEGATIVE_UNIT_Y},
        {"far away",             {50000, 10000, 50000},      Ogre::Vector3::NEGATIVE_UNIT_Y},
        {"up, from above",       {0, 10000, 0},              Ogre::Vector3::UNIT_Y},
        {"down, from below",     {0, -50, 0},                Ogre::Vector3::NEGATIVE_UNIT_Y},
        {"level, above the top", {-2000, 500, 0},            Ogre::Vector3::UNIT_X},
        {"slanted, outwards",    {900, 1000, 900},           Ogre::Vector3(1, -0.2f, 1).normalisedCopy()},
    };
    for (const RayCase& ray : misses)
    {
        SCOPED_TRACE(ray.name);
        EXPECT_EQ(0, fragments(cast(ray.origin, ray.direction)));
    }
    // The same vertical line from below, now pointing up, does meet the ground, so a hit from
    // underneath still counts.
    const Ogre::RaySceneQueryResult& fromBelow = cast({0, -50, 0}, Ogre::Vector3::UNIT_Y);
    EXPECT_EQ(1, fragments(fromBelow)) << "up, from below the ground";
}

TEST_F(TerrainQuery, TheGroundComesFirstAndTilesAreNeverMovables)
{
    // A ship-sized entity floating over the ground, right under the ray.
    if (!Ogre::MeshManager::getSingleton().resourceExists("TerrainTestShip.mesh"))
    {
        // The mesh is built once per process and then reused by name. The manual object only
        // serves to produce the mesh and is destroyed straight after.
        Ogre::ManualObject* shape = scene->createManualObject();
        shape->begin("BaseWhiteNoLighting", Ogre::RenderOperation::OT_TRIANGLE_LIST);
        shape->position(-10, -5, -10);
        shape->position(10, 5, 10);
        shape->position(10, -5, -10);
        shape->end();
        shape->convertToMesh("TerrainTestShip.mesh");
        scene->destroyManualObject(shape);
    }
    Ogre::Entity* ship = scene->createEntity("ship", "TerrainTestShip.mesh");
    const Ogre::Real ground = terrain->getHeightAtWorldPosition(100, 0, 100);
    // The shape spans -5..5 in y, so at ground + 20 its lowest point is 15 units above the ground
    // under it.
    scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(100, ground + 20, 100))->attachObject(ship);
    TerrainEngine::app().renderFrames(1);

    struct MaskCase
    {
        const char*  name;
        Ogre::uint32 queryMask;
        Ogre::uint32 typeMask;
        bool         ground;     // the world fragment is reported, first
        bool         ship;       // the box is reported, after the ground
    };
    // The expected results differ by mask. With a query mask of 0 the entity is excluded, but the
    // ground is still expected. A type mask of WORLD_GEOMETRY_TYPE_MASK alone drops the entity,
    // and ENTITY_TYPE_MASK alone drops the ground.
    const MaskCase cases[] = {
        {"every object",        0xFFFFFFFF, 0xFFFFFFFF,                                    true,  true},
        {"world geometry only", 0xFFFFFFFF, Ogre::SceneManager::WORLD_GEOMETRY_TYPE_MASK, true,  false},
        {"movables only",       0xFFFFFFFF, Ogre::SceneManager::ENTITY_TYPE_MASK,         false, true},
        {"no query flags",      0,          0xFFFFFFFF,                                    true,  false},
    };
    for (const MaskCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both masks stay set on the query between casts, so each case sets both of them.
        query->setQueryMask(c.queryMask);
        query->setQueryTypeMask(c.typeMask);
        const Ogre::RaySceneQueryResult& result = cast({100, 10000, 100}, Ogre::Vector3::NEGATIVE_UNIT_Y);
        // The expected count is the number of true flags: 2 for "every object" and 1 for the other
        // cases.
        ASSERT_EQ(size_t(c.ground) + size_t(c.ship), result.size());
        if (c.ground)
        {
            EXPECT_NE(nullptr, result.front().worldFragment);
        }
        if (c.ship)
        {
            EXPECT_EQ(ship, result.back().movable);
        }
    }
}
}
