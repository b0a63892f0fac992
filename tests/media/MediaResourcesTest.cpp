// Every resource the demo asks for by name resolves to a loadable resource
// of the right kind in the real engine, from the run directory's media.

#include "FlightTuning.h"
#include "MediaEngine.h"

#include <Ogre.h>
#include <Overlay/OgreFont.h>
#include <Overlay/OgreFontManager.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>

namespace
{
    // Returns the one overlay manager, so every test here reads the overlays that the engine
    // parsed from the run directory's media.
    Ogre::OverlayManager& overlays()
    {
        return Ogre::OverlayManager::getSingleton();
    }

    // A text element shows what it is given.
    void expectTakesCaptions(const std::string& name)
    {
        // Each named element must be a text area that keeps the caption it is given and hands it
        // back through asUTF8.
        Ogre::OverlayElement* element = overlays().getOverlayElement(name);
        ASSERT_NE(nullptr, element) << name;
        EXPECT_EQ("TextArea", element->getTypeName()) << name;
        element->setCaption("Caption 1.25");
        EXPECT_EQ("Caption 1.25", element->getCaption().asUTF8()) << name;
    }
}

TEST(MediaResources, loadingOverlayHasAFramedBarAndTwoCaptions)
{
    // The loading overlay must exist by name before its description, comment and bar elements are
    // checked.
    ASSERT_NE(nullptr, overlays().getByName("Core/LoadOverlay"));
    expectTakesCaptions("Core/LoadPanel/Description");
    expectTakesCaptions("Core/LoadPanel/Comment");

    Ogre::OverlayElement* bar = overlays().getOverlayElement("Core/LoadPanel/Bar");
    Ogre::OverlayElement* fill = overlays().getOverlayElement("Core/LoadPanel/Bar/Progress");
    ASSERT_NE(nullptr, bar);
    ASSERT_NE(nullptr, fill);
    // Widths in pixels, the fill inside the bar, so a fill as wide as the
    // bar covers it exactly.
    EXPECT_EQ(Ogre::GMM_PIXELS, bar->getMetricsMode());
    EXPECT_EQ(Ogre::GMM_PIXELS, fill->getMetricsMode());
    // The fill's left of zero means the bar's left edge only if the bar is the fill's parent.
    ASSERT_NE(nullptr, fill->getParent());
    EXPECT_EQ("Core/LoadPanel/Bar", fill->getParent()->getName());
    EXPECT_GT(bar->getWidth(), 100);
    // Starting at the bar's left edge with the bar's height, the fill covers the whole bar once
    // its width equals the bar's.
    EXPECT_EQ(0, fill->getLeft());
    EXPECT_EQ(bar->getHeight(), fill->getHeight());

    // Looked up in "Bootstrap", the group initialised alone before all the others, so the loading
    // screen can draw text before the rest of the media exists.
    Ogre::FontPtr font = Ogre::FontManager::getSingleton().getByName("Vorlan/LoadFont", "Bootstrap");
    ASSERT_TRUE(font);
    EXPECT_NO_THROW(font->load());
}

// Each font, made afresh from its definition, finds a picture for every
// code point it asks for: the engine warns of each one it cannot draw.
TEST(MediaResources, fontsDrawEveryCodePointTheyAskFor)
{
    // Listens to the default log only while it lives, keeping just the lines that mention
    // "Freetype", where the engine reports a code point it cannot draw.
    class Warnings : public Ogre::LogListener
    {
    public:
        Warnings()  { Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this); }
        ~Warnings() { Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(this); }

        void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel, bool,
                           const Ogre::String&, bool&) override
        {
            if (message.find("Freetype") != Ogre::String::npos)
                lines += message + "\n";
        }

        Ogre::String lines;
    };

    Ogre::FontManager& fonts = Ogre::FontManager::getSingleton();
    const std::pair<const char*, const char*> namesAndGroups[] = {
        {"Vorlan/LoadFont",  "Bootstrap"},
        {"Vorlan/StatsFont", "General"},
    };
    for (const auto& [name, group] : namesAndGroups)
    {
        SCOPED_TRACE(name);
        Ogre::FontPtr font = fonts.getByName(name, group);
        ASSERT_TRUE(font);
        ASSERT_FALSE(font->getCodePointRangeList().empty());

        // A loaded font does nothing on a second load(), so a fresh copy with the same type,
        // source, size, resolution and ranges is built and loaded while the warnings are
        // collected.
        Ogre::FontPtr copy = fonts.create(Ogre::String(name) + "/Copy", font->getGroup());
        copy->setType(font->getType());
        copy->setSource(font->getSource());
        copy->setTrueTypeSize(font->getTrueTypeSize());
        copy->setTrueTypeResolution(font->getTrueTypeResolution());
        for (const Ogre::Font::CodePointRange& range : font->getCodePointRangeList())
            copy->addCodePointRange(range);
        {
            // Scoped so the listener detaches right after the copy's load, and only warnings from
            // building its glyphs are counted.
            Warnings warnings;
            copy->load();
            EXPECT_EQ("", warnings.lines);
        }
        // Both ends of each range are included; getGlyphInfo throws for a code point that has no
        // glyph.
        for (const Ogre::Font::CodePointRange& range : font->getCodePointRangeList())
            for (Ogre::Font::CodePoint point = range.first; point <= range.second; ++point)
                EXPECT_NO_THROW(copy->getGlyphInfo(point)) << "code point " << point;
        // Removes the copy from the font manager, so each copy lasts only for its own check.
        fonts.remove(copy);
    }
}

TEST(MediaResources, statisticsOverlayHasItsSevenCaptions)
{
    // The statistics overlay must exist by name before its seven text elements are checked.
    ASSERT_NE(nullptr, overlays().getByName("Core/DebugOverlay"));
    for (const char* name : {"Core/AverageFps", "Core/CurrFps", "Core/BestFps", "Core/WorstFps",
                             "Core/NumTris", "Core/NumBatches", "Core/DebugText"})
        expectTakesCaptions(name);
    // Not in "Bootstrap": the shell's own initialisation of all groups finds it.
    EXPECT_NE("Bootstrap", Ogre::ResourceGroupManager::getSingleton().findGroupContainingResource("stats.overlay"));
}

namespace
{
    // Where an element of pixel metrics lands in a window of the given size.
    Ogre::Rect pixelsOf(const std::string& name, int windowWidth, int windowHeight)
    {
        // The sum below adds window pixels to the element's offsets, so the element has to use
        // pixel metrics.
        Ogre::OverlayElement* element = overlays().getOverlayElement(name);
        EXPECT_EQ(Ogre::GMM_PIXELS, element->getMetricsMode()) << name;
        long left = static_cast<long>(element->getLeft());
        long top = static_cast<long>(element->getTop());
        // Left and top are offsets from the alignment's anchor: centred adds half the window and
        // bottom adds all of it, so an element at left -50, centred, lands at 350 in an 800 wide
        // window.
        if (element->getHorizontalAlignment() == Ogre::GHA_CENTER)
            left += windowWidth / 2;
        if (element->getVerticalAlignment() == Ogre::GVA_CENTER)
            top += windowHeight / 2;
        else if (element->getVerticalAlignment() == Ogre::GVA_BOTTOM)
            top += windowHeight;
        // Right and bottom come from the width and height, cut to whole pixels like the left and
        // top.
        return Ogre::Rect(left, top, left + static_cast<long>(element->getWidth()),
                          top + static_cast<long>(element->getHeight()));
    }
}

TEST(MediaResources, headsUpDisplayHasItsFourCaptionsClearOfTheStatistics)
{
    Ogre::Overlay* hud = overlays().getByName("Vorlan/HudOverlay");
    Ogre::Overlay* statistics = overlays().getByName("Core/DebugOverlay");
    ASSERT_NE(nullptr, hud);
    ASSERT_NE(nullptr, statistics);
    for (const char* name : {"Vorlan/Hud/Speed", "Vorlan/Hud/Height", "Vorlan/Hud/Altitude", "Vorlan/Hud/Heading"})
        expectTakesCaptions(name);

    // The readouts and the statistics share no pixel, down to the smallest
    // window; the statistics draw above the centre marker where a small
    // window brings them together.
    for (const auto& size : {std::make_pair(800, 600), std::make_pair(320, 240)})
    {
        SCOPED_TRACE(::testing::Message() << size.first << " x " << size.second);
        // The readouts, the statistics and the centre marker are placed at 800 x 600 and at 320 x
        // 240.
        const Ogre::Rect readouts = pixelsOf("Vorlan/Hud/Panel", size.first, size.second);
        const Ogre::Rect stats = pixelsOf("Core/StatPanel", size.first, size.second);
        const Ogre::Rect marker = pixelsOf("Vorlan/Hud/Marker", size.first, size.second);
        // An empty intersection means the two rectangles share no pixel.
        EXPECT_TRUE(readouts.intersect(stats).isNull()) << "readouts " << readouts << ", statistics " << stats;
        EXPECT_TRUE(readouts.intersect(marker).isNull());
        EXPECT_GE(readouts.left, 0);
        EXPECT_GE(readouts.top, 0);
        // The marker's middle, by integer halving, lies at the window's middle: 400, 300 at 800 x
        // 600.
        EXPECT_EQ(size.first / 2, (marker.left + marker.right) / 2);
        EXPECT_EQ(size.second / 2, (marker.top + marker.bottom) / 2);
    }
    // The higher Z order draws later, so the statistics lie over the HUD where a small window
    // brings them together.
    EXPECT_GT(statistics->getZOrder(), hud->getZOrder());
    EXPECT_EQ(Ogre::ResourceGroupManager::getSingleton().findGroupContainingResource("stats.overlay"),
              Ogre::ResourceGroupManager::getSingleton().findGroupContainingResource("hud.overlay"))
        << "beside the statistics, whose font it uses";
}

TEST(MediaResources, skyBoxMaterialIsACubeInTheDefaultGroup)
{
    // The sky box is looked up and set in the default group, not found by searching all groups.
    const Ogre::String& defaultGroup = Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
    Ogre::MaterialPtr sky = Ogre::MaterialManager::getSingleton().getByName("Examples/MorningSkyBox", defaultGroup);
    ASSERT_TRUE(sky);
    EXPECT_EQ(defaultGroup, sky->getGroup());
    // Loading the material loads its texture unit's texture, so the checks below can read the
    // faces.
    sky->load();
    Ogre::Pass* pass = sky->getBestTechnique()->getPass(0);
    // The sky draws without writing depth and without lighting, so it never hides the scene.
    EXPECT_FALSE(pass->getDepthWriteEnabled());
    EXPECT_FALSE(pass->getLightingEnabled());
    // A cube map whose texture loaded with all six faces.
    EXPECT_EQ(Ogre::TEX_TYPE_CUBE_MAP, pass->getTextureUnitState(0)->getTextureType());
    const Ogre::TexturePtr& faces = pass->getTextureUnitState(0)->_getTexturePtr();
    ASSERT_TRUE(faces);
    EXPECT_TRUE(faces->isLoaded());
    EXPECT_EQ(6u, faces->getNumFaces());

    // Sets the sky on the engine's scene manager at the demo's distance, then turns it off so
    // later tests run without it.
    Ogre::SceneManager* scene = MediaEngine::app().sceneManager;
    EXPECT_NO_THROW(scene->setSkyBox(true, "Examples/MorningSkyBox", FlightTuning::skyDistance, true,
                                     Ogre::Quaternion::IDENTITY, defaultGroup));
    scene->setSkyBox(false, "");
}

TEST(MediaResources, shipMeshLoadsWithItsMaterials)
{
    // The autodetect group lets the mesh manager find whichever group holds the file.
    Ogre::MeshPtr ship = Ogre::MeshManager::getSingleton().load(
        "VLN-002.mesh", Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    ASSERT_TRUE(ship);
    ASSERT_GT(ship->getNumSubMeshes(), 0u);
    for (const Ogre::SubMesh* sub : ship->getSubMeshes())
    {
        // A null material here means a sub-mesh names a material that no loaded script defines.
        ASSERT_TRUE(sub->getMaterial()) << "a sub-mesh names a material that no script defines";
        EXPECT_NO_THROW(sub->getMaterial()->load()) << sub->getMaterialName();
    }
    // The entity is destroyed at once, so the name "MediaShip" is free again for any later use.
    Ogre::Entity* entity = MediaEngine::app().sceneManager->createEntity("MediaShip", "VLN-002.mesh");
    EXPECT_NE(nullptr, entity);
    MediaEngine::app().sceneManager->destroyEntity(entity);
}

TEST(MediaResources, jetTemplateEmitsBackwardsWithFewParticles)
{
    // A null template means no particle script defined "JetEngineB".
    Ogre::ParticleSystem* jetTemplate = Ogre::ParticleSystemManager::getSingleton().getTemplate("JetEngineB");
    ASSERT_NE(nullptr, jetTemplate);
    EXPECT_LE(jetTemplate->getParticleQuota(), 200u);
    ASSERT_GT(jetTemplate->getNumEmitters(), 0u);
    // Every emitter points along -Z, behind a ship whose nose faces +Z.
    for (unsigned short i = 0; i < jetTemplate->getNumEmitters(); ++i)
        EXPECT_EQ(Ogre::Vector3::NEGATIVE_UNIT_Z, jetTemplate->getEmitter(i)->getDirection());
    // The template's material must be found in the template's own resource group.
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().getByName(jetTemplate->getMaterialName(),
                                                                 jetTemplate->getResourceGroupName()));

    Ogre::SceneManager* scene = MediaEngine::app().sceneManager;
    Ogre::ParticleSystem* jet = scene->createParticleSystem("MediaJet", "JetEngineB");
    scene->getRootSceneNode()->attachObject(jet);
    // The speed factor scales the elapsed time, so the update runs 0.25 x 0.5 = 0.125 seconds,
    // which must already emit particles.
    jet->setSpeedFactor(0.25f);
    jet->_update(0.5f);
    EXPECT_GT(jet->getNumParticles(), 0u);
    scene->destroyParticleSystem(jet);
}

TEST(MediaResources, terrainDescriptionIsAResource)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // Each terrain file must be findable by its plain name in some resource group.
    for (const char* file : {"terrain.cfg", "terrain_height.raw", "terrain_texture.dds", "terrain_detail.png"})
        EXPECT_TRUE(groups.resourceExistsInAnyGroup(file)) << file;
}
